#pragma once
// The decoding kernels behind decodeAppend, one per instruction set. Internal to
// the core; the tests call every kernel the processor has against the scalar one.

#include "core/memory/text_memory.hpp"
#include "core/simd/kernel_list.hpp"
#include "core/table/table.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vexlora::decode_paths {

// Entries up to this length are copied as one fixed-size block.
inline constexpr std::size_t kSlotSize = 16;

// Fixed-size copies may write this far past the end of the decoded bytes.
inline constexpr std::size_t kOutputSlack = 32;

// Tables whose entries are at most 4 bytes long, with at most 14 different endings
// (what follows an entry's first byte), are decoded by shuffles: each byte is looked up
// to its entry's first byte and the number of its ending, 0 for an entry of one byte
// and 15 for an empty one, and the entries are packed by their lengths.
struct ShortEntries {
    static constexpr std::size_t kLongest = 4;
    static constexpr unsigned char kOneByte = 0;
    static constexpr unsigned char kEmpty = 15;
    static constexpr std::size_t kMostRows = 8;

    explicit ShortEntries(const SubstitutionTable& table);

    // False where the table does not fit, or changes too many rows to be worth it.
    bool usable = false;
    // The rows of 16 bytes (by high nibble) looked up, with the first bytes and the endings
    // of their 16 bytes; first bytes are 0 in rows whose bytes are their own first byte.
    std::array<unsigned char, kMostRows> rows{};
    std::size_t rowCount = 0;
    std::array<std::array<unsigned char, 16>, kMostRows> firstBytes{};
    std::array<std::array<unsigned char, 16>, kMostRows> endings{};
    // 0xFF for each row whose bytes are their own first byte, 0 for the others.
    std::array<unsigned char, 16> ownFirstByte{};
    // Per ending: the entry's length and its bytes after the first.
    std::array<unsigned char, 16> length{};
    std::array<std::array<unsigned char, 16>, kLongest - 1> rest{};
};

// The bytes whose entry is not one byte long, in sets by the entry's length, each a bit set
// laid out as DecodePlan::lowHalf and highHalf: the decoded size is the input's size and, for
// each set, its bytes counted times their entries' length less one, which the vector kernels
// count without a branch. Usable where there are at most kMost such lengths, as in every table
// of short entries.
struct LengthSets {
    static constexpr std::size_t kMost = 4;

    explicit LengthSets(const SubstitutionTable& table);

    bool usable = false;
    std::size_t count = 0;
    // Each set's length less one.
    std::array<long, kMost> extra{};
    std::array<std::array<unsigned char, 16>, kMost> lowHalf{};
    std::array<std::array<unsigned char, 16>, kMost> highHalf{};
};

// What the kernels need from a table, laid out for fast lookup.
struct DecodePlan {
    explicit DecodePlan(const SubstitutionTable& table);

    const SubstitutionTable& table;
    std::array<std::size_t, 256> length{};
    // The entry's byte where the entry is one byte long; the byte itself for
    // the others, which never go through the byte lookup.
    std::array<unsigned char, 256> byteOf{};
    // The rows of 16 bytes (by high nibble) that byteOf changes: the fixed and
    // layout sets change only a few, and the other rows need no lookup.
    std::array<unsigned char, 16> changedRows{};
    std::size_t changedRowCount = 0;
    // 0xFF for each row that byteOf leaves unchanged, 0 for the others.
    std::array<unsigned char, 16> unchangedRowMask{};
    // The lengths as bytes, valid when no entry is longer than 255 bytes.
    std::array<unsigned char, 256> lengthByte{};
    bool lengthsFitBytes = true;
    // Bytes whose entry is not one byte long, as a bit set: bit (b >> 4) & 7 of
    // lowHalf[b & 15] for b < 128, of highHalf[b & 15] for the others.
    std::array<unsigned char, 16> lowHalf{};
    std::array<unsigned char, 16> highHalf{};
    bool allOneByte = true;
    std::array<std::array<char, kSlotSize>, 256> slots{};
    // Where no entry is longer than 4 bytes: each entry's bytes in the low 4 bytes of a word,
    // its length above them, so that one load gives both.
    std::array<std::uint64_t, 256> words{};
    bool entriesFitWords = true;
    ShortEntries shortEntries;
    LengthSets lengthSets;
};

struct Kernel {
    const char* name;
    // The exact length of the decoded input.
    std::size_t (*decodedSize)(const DecodePlan& plan, std::string_view input);
    // Writes the decoded input to out, which holds decodedSize + kOutputSlack bytes.
    void (*decodeInto)(const DecodePlan& plan, std::string_view input, char* out);
};

// The portable reference; never needs a particular processor.
extern const Kernel kScalarKernel;

#ifdef VEXLORA_X86_KERNELS
// Only to be run where the processor has the instruction set of the name.
extern const Kernel kSsse3Kernel;
extern const Kernel kAvx2Kernel;

// Whether the shuffle expansion suits this input: its table allows it, and enough bytes at
// the start of the input have entries that are not one byte long. Few such bytes are
// cheaper one by one, as the one-byte paths take them.
[[nodiscard]] bool suitsShortEntries(const DecodePlan& plan, std::string_view input);

// The shuffle expansion of tables with short entries (plan.shortEntries.usable), 16 input
// bytes at a time; the SSSE3 kernel hands such tables to it.
void shortEntriesDecodeInto(const DecodePlan& plan, std::string_view input, char* out);

#endif

// Long texts are decoded and cut in pieces of this size: each piece's output stays in cache
// while it is made, and a thread takes many.
inline constexpr std::size_t kPiece = std::size_t{64} << 10;

[[nodiscard]] inline std::string_view piece(std::string_view text, std::size_t index) {
    return text.substr(index * kPiece, kPiece);
}

// How many threads decoding the inputs is worth: one per MiB, as the processors allow.
[[nodiscard]] std::size_t partsWorthDecoding(std::initializer_list<std::string_view> inputs);

// decodeAppend's work, shared among `parts` threads (1 for the calling thread alone): each
// sizes a run of the input's pieces, then each decodes whichever piece is next, into room made
// for all of them before the threads start. A string is filled with zeros to make that room;
// a TextMemory is made a block, whose bytes the threads write once.
void appendDecodedInParts(const DecodePlan& plan, std::initializer_list<std::string_view> inputs,
                          std::size_t parts, AnsiText& out);
void appendDecodedInParts(const DecodePlan& plan, std::initializer_list<std::string_view> inputs,
                          std::size_t parts, TextMemory& out);

// The kernels this processor can run, the scalar one first and the fastest last.
[[nodiscard]] const simd::KernelList<Kernel>& kernels();

// The scalar steps, shared by the vector kernels for the blocks they cannot do.
[[nodiscard]] inline std::size_t sumLengths(const DecodePlan& plan, const unsigned char* in,
                                            std::size_t n) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < n; ++i)
        total += plan.length[in[i]];
    return total;
}

// A kernel's count of the bytes of the length sets in whole blocks, one per number of sets.
using BlockCounters =
    std::array<std::size_t (*)(const LengthSets&, const unsigned char*, std::size_t),
               LengthSets::kMost>;

// The decoded size through the plan's length sets: whole blocks by the kernel's counters,
// the rest byte by byte.
[[nodiscard]] inline std::size_t countedDecodedSize(const DecodePlan& plan, const unsigned char* in,
                                                    std::size_t n, std::size_t block,
                                                    const BlockCounters& counters) {
    const std::size_t blocks = n - n % block;
    const std::size_t sets = plan.lengthSets.count;
    const std::size_t size = sets == 0 ? blocks : counters[sets - 1](plan.lengthSets, in, blocks);
    return size + sumLengths(plan, in + blocks, n - blocks);
}

// Copies each entry as a fixed-size slot, then steps by its real length, so the
// common short entries take no branch on their length.
inline char* copyEntry(const DecodePlan& plan, unsigned char b, char* out) {
    const std::size_t len = plan.length[b];
    if (len <= kSlotSize) [[likely]]
        std::memcpy(out, plan.slots[b].data(), kSlotSize);
    else
        std::memcpy(out, plan.table.entries[b].data(), len);
    return out + len;
}

// An entry of at most 4 bytes: its word's 4 bytes stored, then a step by its length, which
// takes one load and no branch.
[[gnu::always_inline]] inline char* copyWordEntry(const DecodePlan& plan, unsigned char b,
                                                  char* out) {
    const std::uint64_t word = plan.words[b];
    const auto bytes = static_cast<std::uint32_t>(word);
    std::memcpy(out, &bytes, sizeof bytes);
    return out + (word >> 32);
}

// Inlined, so that the kernels' calls for one block unroll.
template <typename CopyOne>
[[gnu::always_inline]] inline char* copyEach(const unsigned char* in, std::size_t n, char* out,
                                             CopyOne copyOne) {
    // The input is read eight bytes at a time: a byte load right behind each entry's
    // store stalls when input and output lie at the same offset in their pages.
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        for (unsigned k = 0; k < 8; ++k) {
            const unsigned shift = std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
            out = copyOne(static_cast<unsigned char>(word >> shift), out);
        }
    }
    for (; i < n; ++i)
        out = copyOne(in[i], out);
    return out;
}

// Only for tables whose entries fit words.
[[gnu::always_inline]] inline char* copyWordEntries(const DecodePlan& plan, const unsigned char* in,
                                                    std::size_t n, char* out) {
    return copyEach(in, n, out,
                    [&plan](unsigned char b, char* at) { return copyWordEntry(plan, b, at); });
}

[[gnu::always_inline]] inline char* copyEntries(const DecodePlan& plan, const unsigned char* in,
                                                std::size_t n, char* out) {
    if (plan.entriesFitWords)
        return copyWordEntries(plan, in, n, out);
    return copyEach(in, n, out,
                    [&plan](unsigned char b, char* at) { return copyEntry(plan, b, at); });
}

} // namespace vexlora::decode_paths
