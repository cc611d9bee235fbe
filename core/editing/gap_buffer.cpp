#include "core/editing/gap_buffer.hpp"

#include "core/memory/room.hpp"

#include <algorithm>
#include <cstring>

namespace vexlora {
namespace {

// A new gap is this share of the text, within these bounds: large enough that a
// paste rarely moves the whole text, small enough to cost little memory.
constexpr std::size_t kMinGap = std::size_t{4} << 10;
constexpr std::size_t kMaxGap = std::size_t{1} << 20;
// How much a gap grows at a time within the buffer's capacity.
constexpr std::size_t kGrowthInPlace = std::size_t{64} << 10;

// What a growing gap takes beyond the edit's own bytes.
[[nodiscard]] std::size_t extraGap(std::size_t size) {
    return std::clamp(size / 16, kMinGap, kMaxGap);
}

} // namespace

void GapBuffer::assign(TextMemory text) {
    store_ = std::move(text);
    gapStart_ = gapEnd_ = store_.size();
}

TextMemory GapBuffer::takeMemory() {
    TextMemory memory = std::move(store_);
    memory.clear();
    gapStart_ = gapEnd_ = 0;
    return memory;
}

void GapBuffer::copyTo(std::size_t from, std::size_t to, char* out) const {
    if (from < gapStart_) {
        const std::size_t end = std::min(to, gapStart_);
        std::memcpy(out, store_.data() + from, end - from);
        out += end - from;
        from = end;
    }
    if (from < to)
        std::memcpy(out, store_.data() + from + gapLength(), to - from);
}

std::string GapBuffer::copy(std::size_t from, std::size_t to) const {
    std::string out(to - from, '\0');
    copyTo(from, to, out.data());
    return out;
}

std::size_t GapBuffer::find(char byte, std::size_t from, std::size_t to) const {
    const auto search = [byte](const char* data, std::size_t length) -> const char* {
        return length == 0 ? nullptr : static_cast<const char*>(std::memchr(data, byte, length));
    };
    if (from < gapStart_) {
        const std::size_t end = std::min(to, gapStart_);
        if (const char* hit = search(store_.data() + from, end - from))
            return static_cast<std::size_t>(hit - store_.data());
        from = end;
    }
    if (from < to)
        if (const char* hit = search(store_.data() + from + gapLength(), to - from))
            return static_cast<std::size_t>(hit - store_.data()) - gapLength();
    return to;
}

namespace {

// memcmp over blocks finds the first difference at memory speed; the block that
// holds it is then searched byte by byte.
[[nodiscard]] std::size_t sameFromStart(const char* a, const char* b, std::size_t length) {
    constexpr std::size_t kBlock = 4096;
    std::size_t at = 0;
    while (at + kBlock <= length && std::memcmp(a + at, b + at, kBlock) == 0)
        at += kBlock;
    while (at < length && a[at] == b[at])
        ++at;
    return at;
}

// The same backwards, from the ends of a and b.
[[nodiscard]] std::size_t sameFromEnd(const char* aEnd, const char* bEnd, std::size_t length) {
    constexpr std::size_t kBlock = 4096;
    std::size_t at = 0;
    while (at + kBlock <= length &&
           std::memcmp(aEnd - at - kBlock, bEnd - at - kBlock, kBlock) == 0)
        at += kBlock;
    while (at < length &&
           aEnd[-1 - static_cast<std::ptrdiff_t>(at)] == bEnd[-1 - static_cast<std::ptrdiff_t>(at)])
        ++at;
    return at;
}

} // namespace

std::size_t GapBuffer::commonPrefix(std::string_view other) const {
    const std::string_view first = front();
    const std::size_t inFront = std::min(first.size(), other.size());
    const std::size_t same = sameFromStart(first.data(), other.data(), inFront);
    if (same < first.size() || same == other.size())
        return same;
    other.remove_prefix(same);
    return same + sameFromStart(back().data(), other.data(), std::min(back().size(), other.size()));
}

std::size_t GapBuffer::commonSuffix(std::string_view other, std::size_t prefix) const {
    const std::size_t limit = std::min(size(), other.size()) - prefix;
    const std::string_view last = back();
    const std::size_t inBack = std::min(last.size(), limit);
    const std::size_t same =
        sameFromEnd(last.data() + last.size(), other.data() + other.size(), inBack);
    if (same < last.size() || same == limit)
        return same;
    const std::string_view first = front();
    return same + sameFromEnd(first.data() + first.size(), other.data() + other.size() - same,
                              limit - same);
}

void GapBuffer::moveGap(std::size_t pos) {
    char* data = store_.data();
    if (pos < gapStart_) {
        const std::size_t moved = gapStart_ - pos;
        std::memmove(data + gapEnd_ - moved, data + pos, moved);
        gapStart_ -= moved;
        gapEnd_ -= moved;
    } else if (pos > gapStart_) {
        const std::size_t moved = pos - gapStart_;
        std::memmove(data + gapStart_, data + gapEnd_, moved);
        gapStart_ += moved;
        gapEnd_ += moved;
    }
}

void GapBuffer::reserve(std::size_t bytes) {
    // A block large enough stays as it is; a string becomes a block, which the decoding
    // then writes where it stands.
    const bool grows = bytes > store_.capacity();
    const std::size_t wanted = grows ? bytes + roomToGrow(bytes) : bytes;
    if (grows)
        requireRoom(wanted);
    const std::size_t kept = store_.size();
    char* const data = store_.reserveBlock(wanted);
    if (grows)
        mapAhead(data + kept, bytes - kept);
}

void GapBuffer::releaseSpare() {
    // Less than this is kept: giving it back would cost more than it saves.
    constexpr std::size_t kKeptSpare = std::size_t{16} << 20;
    const std::size_t kept = store_.size() + roomToGrow(store_.size());
    if (store_.capacity() > kept + kKeptSpare)
        releasePages(store_.data() + kept, store_.capacity() - kept);
}

std::size_t GapBuffer::roomToGrow(std::size_t size) {
    return extraGap(size) + kMinGap;
}

void GapBuffer::growGap(std::size_t needed) {
    if (gapLength() >= needed)
        return;
    const std::size_t tail = store_.size() - gapEnd_;
    // Within the capacity (a text taken over with room to grow) the gap grows where it
    // stands, what follows it moving up, and a little at a time: the memory of a string is
    // touched only as the text comes to need it, that of a block not at all.
    const std::size_t spare = store_.capacity() - store_.size();
    const std::size_t missing = needed - gapLength();
    if (spare >= missing) {
        const std::size_t growth = std::min(spare, std::max(missing, kGrowthInPlace));
        store_.setSize(store_.size() + growth);
        std::memmove(store_.data() + gapEnd_ + growth, store_.data() + gapEnd_, tail);
        gapEnd_ += growth;
        return;
    }
    const std::size_t grown = needed + extraGap(size());
    // The larger block's gap is left unwritten: the text is copied in and nothing more.
    TextMemory larger;
    char* const bytes = larger.reserveBlock(size() + grown);
    std::memcpy(bytes, store_.data(), gapStart_);
    std::memcpy(bytes + gapStart_ + grown, store_.data() + gapEnd_, tail);
    larger.setSize(size() + grown);
    store_ = std::move(larger);
    gapEnd_ = gapStart_ + grown;
}

void GapBuffer::replace(std::size_t pos, std::size_t removed, std::string_view inserted) {
    if (inserted.size() > removed)
        growGap(inserted.size() - removed);
    moveGap(pos);
    gapEnd_ += removed;
    // An empty view may have no bytes at all to point at.
    if (!inserted.empty())
        std::memcpy(store_.data() + gapStart_, inserted.data(), inserted.size());
    gapStart_ += inserted.size();
}

} // namespace vexlora
