/*
 * Lays a substitution table out as lookup data for the decoding kernels, and supplies the scalar
 * kernel and the list the kernels are chosen from. Building a DecodePlan reads the 256 entries and
 * also fills its two compact forms, each of which keeps `usable` false when the table does not fit
 * it. The kernels take the finished plan as const, so threads can share one. A caller asks a
 * kernel for the decoded size first, makes room for that plus kOutputSlack, and only then has it
 * decode.
 */
#include "core/decode/decode_paths.hpp"

#include <algorithm>
#include <cstring>

namespace vexlora::decode_paths {

namespace {

// Byte b in a bit set laid out as DecodePlan::lowHalf and highHalf.
void addToByteSet(std::array<unsigned char, 16>& lowHalf, std::array<unsigned char, 16>& highHalf,
                  std::size_t b) {
    // Byte 0xD0 has low nibble 0 and high nibble 13, so it sets bit 13 & 7 = 5 of highHalf[0].
    auto& half = b < 128 ? lowHalf : highHalf;
    half[b & 15] = static_cast<unsigned char>(half[b & 15] | (1u << ((b >> 4) & 7)));
}

} // namespace

// Every early return leaves `usable` false with the arrays partly filled, so they mean something
// only once `usable` has been checked.
ShortEntries::ShortEntries(const SubstitutionTable& table) {
    // The ending of each byte: its length and the bytes after the first, numbered in order.
    std::array<unsigned char, 256> endingOf{};
    std::size_t endingCount = 0;
    length[kOneByte] = 1;
    length[kEmpty] = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        const TableEntry& entry = table.entries[b];
        if (entry.size() > kLongest)
            return;
        if (entry.size() <= 1) {
            endingOf[b] = entry.empty() ? kEmpty : kOneByte;
            continue;
        }
        // Numbering starts at 1 because 0 stands for a one-byte entry. Entries "ab" and "cb" share
        // an ending: same length, same bytes after the first.
        std::size_t id = 1;
        for (; id <= endingCount; ++id) {
            bool same = length[id] == entry.size();
            for (std::size_t k = 1; same && k < entry.size(); ++k)
                same = rest[k - 1][id] == static_cast<unsigned char>(entry[k]);
            if (same)
                break;
        }
        if (id > endingCount) {
            // A fifteenth ending would get number 15, which already means an empty entry, so the
            // table is given up instead.
            if (++endingCount >= kEmpty)
                return;
            length[id] = static_cast<unsigned char>(entry.size());
            for (std::size_t k = 1; k < entry.size(); ++k)
                rest[k - 1][id] = static_cast<unsigned char>(entry[k]);
        }
        endingOf[b] = static_cast<unsigned char>(id);
    }
    for (std::size_t row = 0; row < 16; ++row) {
        bool ownFirst = true;
        bool anyEnding = false;
        std::array<unsigned char, 16> first{};
        std::array<unsigned char, 16> ending{};
        for (std::size_t low = 0; low < 16; ++low) {
            const std::size_t b = 16 * row + low;
            const TableEntry& entry = table.entries[b];
            // An empty entry has no first byte; its own keeps the row plain.
            first[low] = entry.empty() ? static_cast<unsigned char>(b)
                                       : static_cast<unsigned char>(entry[0]);
            ending[low] = endingOf[b];
            ownFirst = ownFirst && first[low] == b;
            anyEnding = anyEnding || ending[low] != kOneByte;
        }
        ownFirstByte[row] = ownFirst ? 0xFF : 0;
        // Such a row decodes to itself, so it takes none of the kMostRows places.
        if (ownFirst && !anyEnding)
            continue;
        if (rowCount == kMostRows)
            return;
        rows[rowCount] = static_cast<unsigned char>(row);
        firstBytes[rowCount] = ownFirst ? std::array<unsigned char, 16>{} : first;
        endings[rowCount] = ending;
        ++rowCount;
    }
    usable = true;
}

// With three bytes of 3-byte entries in an input of 10, the size is 10 + 3 * 2 = 16. An empty
// entry counts as -1, hence the signed type.
LengthSets::LengthSets(const SubstitutionTable& table) {
    for (std::size_t b = 0; b < 256; ++b) {
        const std::size_t length = table.entries[b].size();
        if (length == 1)
            continue;
        const long beyondOne = static_cast<long>(length) - 1;
        std::size_t set = 0;
        while (set < count && extra[set] != beyondOne)
            ++set;
        if (set == count) {
            if (count == kMost)
                return;
            extra[count++] = beyondOne;
        }
        addToByteSet(lowHalf[set], highHalf[set], b);
    }
    usable = true;
}

// The plan holds a reference to the table, not a copy: the table must outlive it, since entries
// longer than a slot are read from there.
DecodePlan::DecodePlan(const SubstitutionTable& source)
    : table(source), shortEntries(source), lengthSets(source) {
    for (std::size_t b = 0; b < 256; ++b) {
        const TableEntry& entry = source.entries[b];
        length[b] = entry.size();
        lengthByte[b] = static_cast<unsigned char>(std::min<std::size_t>(entry.size(), 255));
        lengthsFitBytes = lengthsFitBytes && entry.size() <= 255;
        if (entry.size() <= 4) {
            std::uint32_t bytes = 0;
            std::memcpy(&bytes, entry.data(), entry.size());
            // Entry "ab" gives length 2 in the upper half. The bytes went in by memcpy and
            // copyWordEntry stores them the same way, so their order holds on either endianness.
            words[b] = bytes | std::uint64_t{entry.size()} << 32;
        } else {
            entriesFitWords = false;
        }
        if (entry.size() == 1) {
            byteOf[b] = static_cast<unsigned char>(entry[0]);
            slots[b][0] = entry[0];
            continue;
        }
        // A longer entry is cut to 16 bytes here, which does no harm because copyEntry takes a
        // slot only for lengths up to kSlotSize.
        std::copy_n(entry.data(), std::min(entry.size(), kSlotSize), slots[b].data());
        // Mapping the byte to itself keeps its row from counting as changed on its account; the
        // bit set below is what marks it.
        byteOf[b] = static_cast<unsigned char>(b);
        allOneByte = false;
        addToByteSet(lowHalf, highHalf, b);
    }
    for (std::size_t row = 0; row < 16; ++row) {
        bool unchanged = true;
        for (std::size_t b = 16 * row; b < 16 * row + 16; ++b)
            unchanged = unchanged && byteOf[b] == b;
        unchangedRowMask[row] = unchanged ? 0xFF : 0;
        if (!unchanged)
            changedRows[changedRowCount++] = static_cast<unsigned char>(row);
    }
}

namespace {

const unsigned char* bytesOf(std::string_view input) {
    return reinterpret_cast<const unsigned char*>(input.data());
}

std::size_t scalarDecodedSize(const DecodePlan& plan, std::string_view input) {
    return plan.allOneByte ? input.size() : sumLengths(plan, bytesOf(input), input.size());
}

// Outside the one-byte case each entry is stored at a fixed size, even an empty one, so the last
// stores can reach past the decoded end into the slack.
void scalarDecodeInto(const DecodePlan& plan, std::string_view input, char* out) {
    const unsigned char* in = bytesOf(input);
    if (!plan.allOneByte) {
        copyEntries(plan, in, input.size(), out);
        return;
    }
    for (std::size_t i = 0; i < input.size(); ++i)
        out[i] = static_cast<char>(plan.byteOf[in[i]]);
}

} // namespace

const Kernel kScalarKernel{"scalar", scalarDecodedSize, scalarDecodeInto};

#ifdef VEXLORA_X86_KERNELS
bool suitsShortEntries(const DecodePlan& plan, std::string_view input) {
    // Measured on mixed Russian and English text: the expansion wins from about one
    // such byte in 32.
    constexpr std::size_t kSample = 512;
    constexpr std::size_t kEnough = kSample / 32;
    if (!plan.shortEntries.usable || plan.allOneByte)
        return false;
    const std::string_view sample = input.substr(0, kSample);
    std::size_t others = 0;
    for (const char c : sample)
        others += plan.length[static_cast<unsigned char>(c)] != 1;
    // Multiplied out to compare shares without dividing, so inputs shorter than the sample work
    // too: 64 bytes need 2 such bytes, as 2 * 512 >= 16 * 64.
    return others * kSample >= kEnough * sample.size();
}
#endif

const simd::KernelList<Kernel>& kernels() {
    // Built once, on the first call; C++ makes other threads calling meanwhile wait until it is
    // complete.
    static const simd::KernelList<Kernel> list{
        {simd::InstructionSet::Portable, &kScalarKernel},
#ifdef VEXLORA_X86_KERNELS
        {simd::InstructionSet::Ssse3, &kSsse3Kernel},
        {simd::InstructionSet::Avx2, &kAvx2Kernel},
#endif
    };
    return list;
}

} // namespace vexlora::decode_paths
