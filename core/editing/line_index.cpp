#include "core/editing/line_index.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexlora {
namespace {

// Calls emit(i + 1) for every i in data[0..size) after which a line starts: an LF,
// or a CR not followed by LF. `next` is the byte after the range, -1 at the end.
template <typename Emit>
void scanStarts(const char* data, std::size_t size, std::size_t base, int next, Emit&& emit) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    // Each block needs the byte after it, so the last byte stays for the plain loop.
    for (; i + 17 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
        if ((lfs | crs) == 0)
            continue;
        const unsigned lfAfter = (lfs >> 1) | (data[i + 16] == '\n' ? 0x8000u : 0u);
        for (unsigned ends = lfs | (crs & ~lfAfter); ends != 0; ends &= ends - 1)
            emit(base + i + static_cast<std::size_t>(std::countr_zero(ends)) + 1);
    }
#endif
    for (; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            emit(base + i + 1);
        } else if (c == '\r') {
            const int after = i + 1 < size ? static_cast<unsigned char>(data[i + 1]) : next;
            if (after != '\n')
                emit(base + i + 1);
        }
    }
}

// scanStarts over text[from..to), which may span the gap.
template <typename Emit>
void scanRange(const GapBuffer& text, std::size_t from, std::size_t to, Emit&& emit) {
    const std::size_t split = text.front().size();
    const auto nextByte = [&text](std::size_t pos) {
        return pos < text.size() ? static_cast<int>(static_cast<unsigned char>(text[pos])) : -1;
    };
    if (from < split) {
        const std::size_t end = std::min(to, split);
        scanStarts(text.front().data() + from, end - from, from, nextByte(end), emit);
        from = end;
    }
    if (from < to)
        scanStarts(text.back().data() + (from - split), to - from, from, nextByte(to), emit);
}

} // namespace

bool startsLine(const GapBuffer& text, std::size_t pos) {
    if (pos == 0 || pos > text.size())
        return false;
    const char before = text[pos - 1];
    return before == '\n' || (before == '\r' && (pos == text.size() || text[pos] != '\n'));
}

void LineIndex::rebuild(const GapBuffer& text) {
    if (text.size() > kMaxTextSize)
        throw std::length_error("text too long for a pane");
    // Counted first, so that the index takes exactly its size even for millions of lines.
    std::size_t count = 1;
    scanRange(text, 0, text.size(), [&count](std::size_t) { ++count; });
    std::vector<std::uint32_t> starts;
    starts.reserve(count);
    starts.push_back(0);
    scanRange(text, 0, text.size(),
              [&starts](std::size_t pos) { starts.push_back(static_cast<std::uint32_t>(pos)); });
    starts_.swap(starts);
    stepFrom_ = starts_.size();
    step_ = 0;
}

std::size_t LineIndex::longestLine(std::size_t textSize) const {
    std::size_t longest = 0;
    for (std::size_t line = 1; line < starts_.size(); ++line)
        longest = std::max<std::size_t>(longest, lineStart(line) - lineStart(line - 1));
    return std::max(longest, textSize - lineStart(starts_.size() - 1));
}

void LineIndex::moveStep(std::size_t index) {
    index = std::min(index, starts_.size());
    // Entries between the old and the new place of the step gain or lose it.
    for (; stepFrom_ < index; ++stepFrom_)
        starts_[stepFrom_] += step_;
    for (; stepFrom_ > index; --stepFrom_)
        starts_[stepFrom_ - 1] -= step_;
}

std::size_t LineIndex::lineOf(std::size_t pos) const {
    std::size_t low = 0;
    std::size_t high = starts_.size();
    // The first line starting after pos, found in [low, high).
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (lineStart(middle) <= pos)
            low = middle;
        else
            high = middle;
    }
    return low;
}

void LineIndex::replaced(const GapBuffer& text, std::size_t pos, std::size_t removed,
                         std::size_t inserted) {
    // Whether a line starts at s depends on the bytes s - 1 and s, so the starts
    // from pos to the end of the inserted bytes are found anew; the later ones shift.
    std::vector<std::uint32_t> found;
    if (pos > 0 && startsLine(text, pos))
        found.push_back(static_cast<std::uint32_t>(pos));
    scanRange(text, pos, pos + inserted,
              [&found](std::size_t s) { found.push_back(static_cast<std::uint32_t>(s)); });
    std::size_t first = lineOf(pos);
    if (lineStart(first) < pos || first == 0)
        ++first;
    std::size_t last = first;
    while (last < starts_.size() && lineStart(last) <= pos + removed)
        ++last;
    moveStep(last);
    // Reserved before anything changes, so a failure leaves the index as it was.
    starts_.reserve(starts_.size() - (last - first) + found.size());
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(first),
                  starts_.begin() + static_cast<std::ptrdiff_t>(last));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(first), found.begin(),
                   found.end());
    stepFrom_ = first + found.size();
    step_ += static_cast<std::uint32_t>(inserted - removed);
}

} // namespace vexlora
