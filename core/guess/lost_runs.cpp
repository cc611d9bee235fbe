/*
 * Scores runs of lost characters by summing over everything they may have been. lostCharacters
 * works out which share of each class a garbling loses, and LostRunScorer weighs the language's
 * pair chances with those shares, between the known classes on either side of a run. The work for
 * the end of a run is kept by length and following class, and the weights of its first character
 * by case context, so later calls reuse them. LostRunCounter packs each run into a key, and
 * countedKeys tallies equal keys.
 */
#include "core/guess/lost_runs.hpp"

#include <algorithm>
#include <cmath>

namespace vexlora {

// The chances the scores stand for, of one language.
struct LanguageChances {
    using Square = std::array<std::array<double, kLetterPairClassCount>, kLetterPairClassCount>;
    Square pairs;
    Square followed; // followed[b][a] = pairs[a][b]
    std::array<double, 256> characters;
    // How common each class is, its small letters (or all its characters) and its capitals.
    std::array<std::array<double, 2>, kLetterPairClassCount> classes;
    // The logarithm of the largest sum of a row of `pairs`, 1 but for the rounding.
    double largestRow = 0;
};

namespace {

// Built on the first call and shared from then on. Scores are turned back into chances here: -8
// units is -1 nat, a chance of about 0.37.
[[nodiscard]] const std::array<LanguageChances, kLanguageCount>& chances() {
    static const auto all = [] {
        std::array<LanguageChances, kLanguageCount> c{};
        for (std::size_t l = 0; l < kLanguageCount; ++l) {
            const LanguageModel& model = kLanguageModels[l];
            // Scores rounded to eighths of a nat can make a row sum to slightly more than 1, so
            // bound needs the real maximum.
            double largest = 0;
            for (int a = 0; a < kLetterPairClassCount; ++a) {
                double row = 0;
                for (int b = 0; b < kLetterPairClassCount; ++b)
                    row += c[l].followed[b][a] = c[l].pairs[a][b] =
                        std::exp(model.pairs[a][b] * kNatsPerUnit);
                largest = std::max(largest, row);
            }
            c[l].largestRow = std::log(largest);
            for (int b = 0; b < 256; ++b) {
                const auto byte = static_cast<unsigned char>(b);
                c[l].characters[b] = std::exp(model.characters[b] * kNatsPerUnit);
                c[l].classes[letterPairClass(byte)][caseRole(byte) == kCapitalLetter] +=
                    c[l].characters[b];
            }
        }
        return c;
    }();
    return all;
}

// Past a few characters the chances of the rest of a run settle into one shape that each
// further character scales alike, so a run longer than those worked out takes the last,
// scaled on: a text of nothing but "?" costs no more than a short one.
constexpr std::size_t kMostWorkedOut = 64;

// False below two lengths, which after relies on when it takes the difference of the last two
// scales.
template <class Following> [[nodiscard]] bool settled(const std::vector<Following>& byLength) {
    if (byLength.size() >= kMostWorkedOut)
        return true;
    if (byLength.size() < 2)
        return false;
    const ClassWeights& last = byLength.back().chances;
    const ClassWeights& before = byLength[byLength.size() - 2].chances;
    for (int c = 0; c < kLetterPairClassCount; ++c) {
        if (std::abs(last[c] - before[c]) > 1e-12)
            return false;
    }
    return true;
}

} // namespace

// Gives, for each language, class and case, the part of its occurrences that falls on lost bytes,
// from 0 to 1 but for rounding. 0xB8 is the only small byte of class 32, so losing it makes that
// share 1; losing TAB alone gives kSpaceClass only TAB's part.
LostCharacters lostCharacters(const ByteReading& garbling) {
    LostCharacters lost;
    for (int b = 0; b < 256; ++b) {
        if (garbling[b] != kLackingByte)
            continue;
        const auto byte = static_cast<unsigned char>(b);
        const LetterPairClass c = letterPairClass(byte);
        const bool capital = caseRole(byte) == kCapitalLetter;
        for (std::size_t l = 0; l < kLanguageCount; ++l)
            lost.shares[l][c][capital] +=
                chances()[l].characters[b] / chances()[l].classes[c][capital];
    }
    return lost;
}

// Sorting brings equal keys together, so {7, 3, 7} gives (3, 1) and (7, 2).
[[nodiscard]] std::vector<std::pair<std::uint64_t, std::uint32_t>>
countedKeys(std::vector<std::uint64_t> keys) {
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<std::uint64_t, std::uint32_t>> counts;
    for (const std::uint64_t key : keys) {
        if (counts.empty() || counts.back().first != key)
            counts.emplace_back(key, 0);
        ++counts.back().second;
    }
    return counts;
}

// Keeps the pointer, which firstWeights reads later, so the LostCharacters must outlive the
// scorer. The larger of the two shares is taken because the case of characters past the first is
// not followed.
LostRunScorer::LostRunScorer(const LostCharacters* lost, std::size_t language)
    : lost_(lost), language_(language), chances_(chances()[language]) {
    if (lost != nullptr) {
        for (int c = 0; c < kLetterPairClassCount; ++c) {
            const auto [small, capital] = lost->shares[language][c];
            rest_[c] = std::max(small, capital);
        }
    }
    // No byte has this class, so lostCharacters leaves its share at 0; it has to be set before
    // states_ is gathered.
    rest_[kLackingClass] = 1;
    for (int c = 0; c < kLetterPairClassCount; ++c) {
        if (rest_[c] > 0)
            states_.push_back(c);
    }
}

// Without a context the first character gets the larger share of either case, so the result is no
// lower than with any context, rounding aside.
double LostRunScorer::score(int previous, std::uint32_t length, int next,
                            std::optional<CaseContext> context) {
    const ClassWeights& first = context ? firstWeights(*context) : rest_;
    const Following following = after(length, next);
    // In four sums that do not wait on each other.
    std::array<double, 4> sums{};
    for (int c = 0; c < kLetterPairClassCount; ++c)
        sums[c % 4] += chances_.pairs[previous][c] * first[c] * following.chances[c];
    return std::log(sums[0] + sums[1] + sums[2] + sums[3]) + following.scale;
}

// A cheap upper limit on score for longer runs: all ways to begin, times the largest row sum for
// each further character, times the best way to end. A run of 3 takes the row sum twice.
double LostRunScorer::bound(int previous, std::uint32_t length, int next) {
    if (length == 1 || lost_ == nullptr)
        return score(previous, length, next, std::nullopt);
    double first = 0, last = 0;
    for (const int c : states_) {
        first += chances_.pairs[previous][c] * rest_[c];
        last = std::max(last, rest_[c] * chances_.pairs[c][next]);
    }
    return std::log(first) + (length - 1) * chances_.largestRow + std::log(last);
}

// For each class the first lost character may have, the chance of the rest of the run and then
// `next`, with a common factor kept as a logarithm in scale. The length must be at least 1, as it
// is used as length - 1.
LostRunScorer::Following LostRunScorer::after(std::uint32_t length, int next) {
    std::vector<Following>& byLength = after_[next];
    while (byLength.size() < length && !settled(byLength)) {
        Following& f = byLength.emplace_back();
        if (byLength.size() == 1) {
            for (int c = 0; c < kLetterPairClassCount; ++c)
                f.chances[c] = chances_.pairs[c][next];
        } else {
            // Taken after emplace_back, which may move the elements.
            const Following& shorter = byLength[byLength.size() - 2];
            // Over every class, so that the loop runs on vectors.
            for (const int d : states_) {
                const double carried = rest_[d] * shorter.chances[d];
                for (int c = 0; c < kLetterPairClassCount; ++c)
                    f.chances[c] += chances_.followed[d][c] * carried;
            }
            // Scaling the largest chance to 1 keeps long runs from underflowing to 0.
            const double largest = *std::max_element(f.chances.begin(), f.chances.end());
            for (double& chance : f.chances)
                chance /= largest;
            f.scale = shorter.scale + std::log(largest);
        }
    }
    if (length <= byLength.size())
        return byLength[length - 1];
    Following longer = byLength.back();
    // The logarithm of what one more character costs: with 10 lengths worked out, a run of 100
    // adds it 90 times.
    const double growth = longer.scale - byLength[byLength.size() - 2].scale;
    longer.scale += static_cast<double>(length - byLength.size()) * growth;
    return longer;
}

const ClassWeights& LostRunScorer::firstWeights(CaseContext context) {
    std::optional<ClassWeights>& weights = first_[context];
    if (!weights) {
        const auto& cases = kLanguageModels[language_].cases[context];
        const double small = std::exp(cases[0] * kNatsPerUnit);
        const double big = std::exp(cases[1] * kNatsPerUnit);
        // The two chances are rounded separately, so they are brought to a sum of 1. With capital
        // at 0.25 and only the capital form lost, the weight is 0.25, where rest_ has 1.
        const double capital = big / (small + big);
        weights = rest_;
        for (int c = 0; c < kLetterClassCount && lost_ != nullptr; ++c) {
            const auto [smallShare, capitalShare] = lost_->shares[language_][c];
            (*weights)[c] = (1 - capital) * smallShare + capital * capitalShare;
        }
    }
    return *weights;
}

// A lost character only lengthens the run; the next kept one closes it. previous_ must still hold
// the class before the run when its first character is noted.
void LostRunCounter::note(int symbol, LetterPairClass letterClass, CaseContext context) {
    if (symbol == kLostCharacter) {
        if (length_++ == 0) {
            context_ = context;
            before_ = previous_;
        }
        return;
    }
    // Length 3, context 3, class 47 before and class 5 after pack into 0x03032F05.
    runs_.push_back(std::uint64_t{length_} << 24 | std::uint64_t{context_} << 16 |
                    static_cast<std::uint64_t>(before_) << 8 | letterClass);
    length_ = 0;
}

} // namespace vexlora
