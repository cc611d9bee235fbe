#include "core/decode/byte_counts.hpp"

#include "core/decode/parallel.hpp"

#include <algorithm>
#include <utility>

namespace vexlora {
namespace {

// A chunk takes at most this many bytes of the text: small enough that an edit
// counts little, large enough that a gigabyte is a few thousand of them, whose
// counts take less than a hundredth of the text.
constexpr std::size_t kChunk = std::size_t{128} << 10;
// Texts from this size on are counted by several threads, each taking at least this much.
constexpr std::size_t kBytesPerPart = std::size_t{2} << 20;
constexpr std::size_t kMostParts = 8;

// Calls visit(data, size) for the pieces of front + back that make up from..to.
template <typename Visit>
void forEachPiece(std::string_view front, std::string_view back, std::size_t from, std::size_t to,
                  Visit&& visit) {
    if (from < front.size()) {
        const std::size_t end = std::min(to, front.size());
        visit(front.data() + from, end - from);
        from = end;
    }
    if (from < to)
        visit(back.data() + (from - front.size()), to - from);
}

// Adds the bytes of data to counts: four tables side by side, so that a run of equal
// bytes does not wait on its own count.
void countBytes(const char* data, std::size_t size, std::array<std::uint32_t, 256>& counts) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::array<std::array<std::uint32_t, 256>, 4> tables{};
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        ++tables[0][bytes[i]];
        ++tables[1][bytes[i + 1]];
        ++tables[2][bytes[i + 2]];
        ++tables[3][bytes[i + 3]];
    }
    for (; i < size; ++i)
        ++tables[0][bytes[i]];
    for (std::size_t b = 0; b < 256; ++b)
        counts[b] += tables[0][b] + tables[1][b] + tables[2][b] + tables[3][b];
}

} // namespace

std::uint64_t ByteCounts::decodedOf(const Counts& counts) const {
    std::uint64_t decoded = 0;
    for (std::size_t b = 0; b < 256; ++b)
        decoded += std::uint64_t{counts[b]} * lengths_[b];
    return decoded;
}

std::vector<ByteCounts::Chunk> ByteCounts::chunksOf(std::string_view front, std::string_view back,
                                                    std::size_t from, std::size_t to) const {
    const std::size_t bytes = to - from;
    const std::size_t count = (bytes + kChunk - 1) / kChunk;
    // Chunk i spans edge(i)..edge(i + 1): as alike in size as they can be.
    const auto edge = [&](std::size_t i) { return from + bytes * i / count; };
    std::vector<Chunk> chunks(count);
    for (std::size_t i = 0; i < count; ++i) {
        chunks[i].length = edge(i + 1) - edge(i);
        chunks[i].counts = std::make_unique<Counts>();
    }
    const std::size_t parts = partsWorthRunning(bytes, kBytesPerPart, kMostParts);
    runInParts(parts, [&](std::size_t part) {
        for (std::size_t i = count * part / parts; i < count * (part + 1) / parts; ++i) {
            Chunk& chunk = chunks[i];
            forEachPiece(front, back, edge(i), edge(i + 1),
                         [&chunk](const char* data, std::size_t size) {
                             countBytes(data, size, *chunk.counts);
                         });
            chunk.decoded = decodedOf(*chunk.counts);
        }
    });
    return chunks;
}

void ByteCounts::add(const Chunk& chunk, int sign) {
    for (std::size_t b = 0; b < 256; ++b)
        totals_[b] = sign > 0 ? totals_[b] + (*chunk.counts)[b] : totals_[b] - (*chunk.counts)[b];
    size_ = sign > 0 ? size_ + chunk.length : size_ - chunk.length;
    decodedSize_ = sign > 0 ? decodedSize_ + chunk.decoded : decodedSize_ - chunk.decoded;
}

void ByteCounts::count(std::string_view front, std::string_view back, const EntryLengths& lengths) {
    const EntryLengths before = std::exchange(lengths_, lengths);
    std::vector<Chunk> chunks;
    try {
        chunks = chunksOf(front, back, 0, front.size() + back.size());
    } catch (...) {
        lengths_ = before;
        throw;
    }
    chunks_.swap(chunks);
    totals_ = {};
    size_ = 0;
    decodedSize_ = 0;
    for (const Chunk& chunk : chunks_)
        add(chunk, 1);
}

void ByteCounts::replaced(std::string_view front, std::string_view back, std::size_t pos,
                          std::size_t removed, std::size_t inserted) {
    // The chunks from `first` up to `last` hold the old bytes pos..pos + removed (an
    // insertion at the end goes to the last chunk); they are counted anew with the
    // inserted bytes, joined by the next chunk when they would be small on their own.
    std::size_t first = 0;
    std::size_t start = 0;
    while (first + 1 < chunks_.size() && start + chunks_[first].length <= pos)
        start += chunks_[first++].length;
    std::size_t last = first;
    std::size_t end = start;
    while (last < chunks_.size() && (last == first || end < pos + removed))
        end += chunks_[last++].length;
    if (end - removed + inserted - start < kChunk / 4 && last < chunks_.size())
        end += chunks_[last++].length;
    std::vector<Chunk> fresh = chunksOf(front, back, start, end - removed + inserted);
    chunks_.reserve(chunks_.size() - (last - first) + fresh.size());
    for (std::size_t i = first; i < last; ++i)
        add(chunks_[i], -1);
    for (const Chunk& chunk : fresh)
        add(chunk, 1);
    const auto at = chunks_.begin() + static_cast<std::ptrdiff_t>(first);
    chunks_.erase(at, chunks_.begin() + static_cast<std::ptrdiff_t>(last));
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(first),
                   std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
}

void ByteCounts::setLengths(const EntryLengths& lengths) {
    if (lengths == lengths_)
        return;
    // A cell edit changes one entry: each chunk then moves by its count of that byte.
    constexpr std::size_t kFewChanged = 8;
    std::array<std::size_t, kFewChanged> changed{};
    std::size_t changes = 0;
    for (std::size_t b = 0; b < 256; ++b)
        if (lengths[b] != lengths_[b] && changes++ < kFewChanged)
            changed[changes - 1] = b;
    const EntryLengths before = std::exchange(lengths_, lengths);
    for (Chunk& chunk : chunks_) {
        if (changes > kFewChanged) {
            chunk.decoded = decodedOf(*chunk.counts);
            continue;
        }
        for (std::size_t i = 0; i < changes; ++i) {
            const std::uint64_t count = (*chunk.counts)[changed[i]];
            chunk.decoded =
                chunk.decoded + count * lengths[changed[i]] - count * before[changed[i]];
        }
    }
    decodedSize_ = 0;
    for (std::size_t b = 0; b < 256; ++b)
        decodedSize_ += totals_[b] * lengths[b];
}

std::uint64_t ByteCounts::decodedOffset(std::string_view front, std::string_view back,
                                        std::size_t pos) const {
    std::uint64_t decoded = 0;
    std::size_t start = 0;
    for (const Chunk& chunk : chunks_) {
        if (start + chunk.length > pos) {
            forEachPiece(front, back, start, pos, [&](const char* data, std::size_t size) {
                for (std::size_t i = 0; i < size; ++i)
                    decoded += lengths_[static_cast<unsigned char>(data[i])];
            });
            return decoded;
        }
        decoded += chunk.decoded;
        start += chunk.length;
    }
    return decoded;
}

} // namespace vexlora
