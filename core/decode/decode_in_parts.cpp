// Decoding shared among threads: the input's pieces are sized in runs, one run to a thread,
// then the room for the whole output is made once, and the threads take the pieces in order,
// each writing its own part of that room. Nothing resizes the output while they write.

#include "core/decode/decode_paths.hpp"
#include "core/decode/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace vexlora::decode_paths {
namespace {

// Texts from this size on are decoded by several threads, each taking at least this much.
constexpr std::size_t kBytesPerPart = std::size_t{1} << 20;
constexpr std::size_t kMostParts = 8;

struct SizedPieces {
    std::vector<std::string_view> pieces;
    std::vector<std::size_t> sizes;
    std::size_t total = 0;
};

SizedPieces piecesOf(std::initializer_list<std::string_view> inputs) {
    SizedPieces sized;
    for (const std::string_view input : inputs)
        for (std::size_t p = 0; p * kPiece < input.size(); ++p)
            sized.pieces.push_back(piece(input, p));
    sized.sizes.resize(sized.pieces.size());
    return sized;
}

void sizeInParts(const DecodePlan& plan, std::size_t parts, SizedPieces& sized) {
    const Kernel& kernel = kernels().best();
    // Part k takes the pieces from firstOf(k) up to firstOf(k + 1).
    const auto firstOf = [&](std::size_t part) { return part * sized.pieces.size() / parts; };
    runInParts(parts, [&](std::size_t part) {
        for (std::size_t at = firstOf(part); at < firstOf(part + 1); ++at)
            sized.sizes[at] = kernel.decodedSize(plan, sized.pieces[at]);
    });
    for (const std::size_t size : sized.sizes)
        sized.total += size;
}

// The last bytes of a piece whose entries fill at least the kernels' slack: decoded after the
// rest, they cover what the kernel wrote past the rest's end.
std::size_t exactTailStart(const DecodePlan& plan, std::string_view piece, std::size_t& tailSize) {
    tailSize = 0;
    std::size_t at = piece.size();
    while (at > 0 && tailSize < kOutputSlack)
        tailSize += plan.length[static_cast<unsigned char>(piece[--at])];
    return at;
}

// Each entry at its own length, nothing written past the end.
void decodeExactly(const DecodePlan& plan, std::string_view input, char* out) {
    for (const char c : input) {
        const TableEntry& entry = plan.table.entries[static_cast<unsigned char>(c)];
        std::memcpy(out, entry.data(), entry.size());
        out += entry.size();
    }
}

// A piece into exactly its own room, which other threads' pieces border: its tail is decoded
// exactly, after the rest, over what the kernel wrote past the rest's end.
void decodeIntoItsRoom(const DecodePlan& plan, std::string_view piece, std::size_t size,
                       char* out) {
    std::size_t tailSize = 0;
    const std::size_t tail = exactTailStart(plan, piece, tailSize);
    if (tail > 0)
        kernels().best().decodeInto(plan, piece.substr(0, tail), out);
    decodeExactly(plan, piece.substr(tail), out + (size - tailSize));
}

// The pieces into `room`, which holds their decoded bytes and the kernels' slack after them.
void decodePieces(const DecodePlan& plan, const SizedPieces& sized, std::size_t parts, char* room) {
    const std::size_t count = sized.pieces.size();
    if (parts == 1) {
        // Each piece's slack is overwritten by the next.
        for (std::size_t at = 0; at < count; ++at) {
            kernels().best().decodeInto(plan, sized.pieces[at], room);
            room += sized.sizes[at];
        }
        return;
    }
    std::vector<char*> starts(count);
    for (std::size_t at = 0; at < count; room += sized.sizes[at++])
        starts[at] = room;
    // Whichever thread is free takes the next piece.
    std::atomic<std::size_t> taken = 0;
    runInParts(parts, [&](std::size_t) {
        for (std::size_t at; (at = taken.fetch_add(1, std::memory_order_relaxed)) < count;)
            decodeIntoItsRoom(plan, sized.pieces[at], sized.sizes[at], starts[at]);
    });
}

// The room for a text of `size` bytes, past which the threads write nothing. A string is
// filled with zeros to make it; a block is only allocated, and each page is first touched by
// the thread that decodes into it, alongside the others.
char* roomFor(AnsiText& out, std::size_t size) {
    out.resize(size);
    return out.data();
}

char* roomFor(TextMemory& out, std::size_t size) {
    return out.reserveBlock(size);
}

void setLength(AnsiText& out, std::size_t size) {
    out.resize(size);
}

void setLength(TextMemory& out, std::size_t size) {
    out.setSize(size);
}

template <typename Text>
void appendInParts(const DecodePlan& plan, std::initializer_list<std::string_view> inputs,
                   std::size_t parts, Text& out) {
    SizedPieces sized = piecesOf(inputs);
    if (sized.pieces.empty())
        return;
    parts = std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(sized.pieces.size(), 1));
    sizeInParts(plan, parts, sized);
    const std::size_t end = out.size();
    char* const room = roomFor(out, end + sized.total + kOutputSlack);
    decodePieces(plan, sized, parts, room + end);
    setLength(out, end + sized.total);
}

} // namespace

std::size_t partsWorthDecoding(std::initializer_list<std::string_view> inputs) {
    std::size_t bytes = 0;
    for (const std::string_view input : inputs)
        bytes += input.size();
    return partsWorthRunning(bytes, kBytesPerPart, kMostParts);
}

void appendDecodedInParts(const DecodePlan& plan, std::initializer_list<std::string_view> inputs,
                          std::size_t parts, AnsiText& out) {
    appendInParts(plan, inputs, parts, out);
}

void appendDecodedInParts(const DecodePlan& plan, std::initializer_list<std::string_view> inputs,
                          std::size_t parts, TextMemory& out) {
    appendInParts(plan, inputs, parts, out);
}

} // namespace vexlora::decode_paths
