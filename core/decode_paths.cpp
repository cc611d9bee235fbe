/*
 * Turns a substitution table into the lookup tables the decoders read, decodes byte by byte
 * without vector instructions, and picks a kernel by what the processor supports. A kernel's
 * sizing and writing functions work from the same plan, and the writing one is given no capacity,
 * so out must already have room.
 */
#include "decode_paths.hpp"

#include <algorithm>

namespace vexlora::decode_paths {

DecodePlan::DecodePlan(const SubstitutionTable& source) : table(source) {
    for (std::size_t b = 0; b < 256; ++b) {
        const TableEntry& entry = source.entries[b];
        length[b] = entry.size();
        // A longer entry is capped here, and lengthsFitBytes turns false so that the capped
        // lengths are not summed.
        lengthByte[b] = static_cast<unsigned char>(std::min<std::size_t>(entry.size(), 255));
        lengthsFitBytes = lengthsFitBytes && entry.size() <= 255;
        if (entry.size() == 1) {
            byteOf[b] = static_cast<unsigned char>(entry[0]);
            slots[b][0] = entry[0];
            continue;
        }
        std::copy_n(entry.data(), std::min(entry.size(), kSlotSize), slots[b].data());
        // Mapping to itself keeps a special byte from marking its row as changed.
        byteOf[b] = static_cast<unsigned char>(b);
        allOneByte = false;
        auto& half = b < 128 ? lowHalf : highHalf;
        // Byte 0xC3 sets bit 4 of highHalf[3]: the low nibble picks the element, the high nibble
        // modulo 8 the bit.
        half[b & 15] = static_cast<unsigned char>(half[b & 15] | (1u << ((b >> 4) & 7)));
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

std::vector<Kernel> availableKernels() {
    // The order matters: bestKernel takes the last, and the scalar kernel keeps the list from
    // being empty.
    std::vector<Kernel> kernels{kScalarKernel};
#ifdef VEXLORA_X86_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        kernels.push_back(kSsse3Kernel);
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back(kAvx2Kernel);
#endif
    return kernels;
}

const Kernel& bestKernel() {
    // Copied out, since the vector is gone after this statement.
    static const Kernel best = availableKernels().back();
    return best;
}

} // namespace vexlora::decode_paths
