#include "core/editing/line_index.hpp"

#include "core/editing/line_starts.hpp"
#include "core/memory/room.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace vexlora {

void LineIndex::rebuild(const GapBuffer& text, std::size_t wrapWidth) {
    if (text.size() > kMaxTextSize)
        throw std::length_error("text too long for a pane");
    const std::size_t period = wrapWidth == 0 ? 0 : wrapWidth + 2;
    std::vector<std::uint32_t> starts;
    if (period == 0)
        starts.push_back(0);
    appendLineStarts(text, 0, text.size(), period, starts);
    starts_.swap(starts);
    stepFrom_ = starts_.size();
    step_ = 0;
    period_ = period;
    size_ = text.size();
}

std::size_t LineIndex::longestLine(std::size_t textSize) const {
    if (period_ != 0)
        return std::min(textSize, period_ - 2);
    std::size_t longest = 0;
    for (std::size_t line = 1; line < starts_.size(); ++line)
        longest = std::max<std::size_t>(longest, entry(line) - entry(line - 1));
    return std::max(longest, textSize - entry(starts_.size() - 1));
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
    if (period_ != 0) {
        const auto breaks = std::upper_bound(starts_.begin(), starts_.end(), pos);
        return cutStartsUpTo(pos) + static_cast<std::size_t>(breaks - starts_.begin());
    }
    std::size_t low = 0;
    std::size_t high = starts_.size();
    // The first line starting after pos, found in [low, high).
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (entry(middle) <= pos)
            low = middle;
        else
            high = middle;
    }
    return low;
}

std::size_t LineIndex::cutLineStart(std::size_t line) const {
    if (line == 0)
        return 0;
    // The line of entry i: the cutting's starts up to it, the entries before it, and line 0.
    const auto lineOfEntry = [this](std::size_t i) { return cutStartsUpTo(starts_[i]) + i + 1; };
    // How many entries start lines up to `line`: the first count whose next entry lies beyond.
    std::size_t low = 0;
    std::size_t high = starts_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (lineOfEntry(middle) <= line)
            low = middle + 1;
        else
            high = middle;
    }
    if (low > 0 && lineOfEntry(low - 1) == line)
        return starts_[low - 1];
    // Otherwise the line is the cutting's own: the one that the end of a piece starts.
    return std::min((line - low) * period_, size_);
}

void LineIndex::spellOut() {
    const std::size_t count = lineCount();
    requireRoom(count * sizeof(std::uint32_t));
    std::vector<std::uint32_t> starts;
    starts.reserve(count);
    for (std::size_t line = 0; line < count; ++line)
        starts.push_back(static_cast<std::uint32_t>(cutLineStart(line)));
    starts_.swap(starts);
    stepFrom_ = starts_.size();
    step_ = 0;
    period_ = 0;
}

void LineIndex::replaced(const GapBuffer& text, std::size_t pos, std::size_t removed,
                         std::size_t inserted) {
    if (period_ != 0)
        spellOut();
    // Whether a line starts at s depends on the bytes s - 1 and s, so the starts
    // from pos to the end of the inserted bytes are found anew; the later ones shift.
    std::vector<std::uint32_t> found;
    if (pos > 0 && startsLine(text, pos))
        found.push_back(static_cast<std::uint32_t>(pos));
    appendLineStarts(text, pos, pos + inserted, 0, found);
    std::size_t first = lineOf(pos);
    if (entry(first) < pos || first == 0)
        ++first;
    std::size_t last = first;
    while (last < starts_.size() && entry(last) <= pos + removed)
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
    size_ = text.size();
}

std::size_t LineIndex::entriesKeptAt(std::size_t from) const {
    if (period_ == 0)
        return lineOf(from) + 1;
    // A piece's start is none of the entries of a cut text, which are the breaks before it.
    return static_cast<std::size_t>(std::lower_bound(starts_.begin(), starts_.end(), from) -
                                    starts_.begin());
}

void LineIndex::checkTailRoom(std::size_t from, std::size_t breaks) const {
    // An entry for every break, and the one for line 0 of a text not cut.
    const std::size_t entries = entriesKeptAt(from) + breaks + 1;
    if (entries > starts_.capacity())
        requireRoom((entries - starts_.capacity()) * sizeof(std::uint32_t));
}

void LineIndex::tailReplaced(const GapBuffer& text, std::size_t from, std::size_t wrapWidth) {
    const std::size_t period = wrapWidth == 0 ? 0 : wrapWidth + 2;
    moveStep(starts_.size());
    if (from == 0) {
        starts_.clear();
        if (period == 0)
            starts_.push_back(0);
    } else {
        starts_.resize(entriesKeptAt(from));
    }
    stepFrom_ = starts_.size();
    step_ = 0;
    period_ = period;
    size_ = text.size();
    appendLineStarts(text, from, text.size(), period, starts_);
    stepFrom_ = starts_.size();
}

} // namespace vexlora
