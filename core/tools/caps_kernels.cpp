/*
 * Holds the byte-at-a-time repair and the list from which a kernel is picked for the processor.
 * The raise flag goes in and out by reference, so a wider kernel can hand its last bytes to a
 * narrower one in mid-sentence.
 */
#include "core/tools/caps_kernels.hpp"

#include "core/ansi/ansi.hpp"

namespace vexlora::caps_kernels {
namespace {

std::size_t scalarRepair(CapsMode mode, bool& raise, std::string_view text, char* out) {
    char* const start = out;
    for (const char raw : text) {
        auto c = toLowerAnsi(static_cast<unsigned char>(raw));
        if (mode == CapsMode::Sentences) {
            if (raise && c != ' ') {
                c = toUpperAnsi(c);
                raise = false;
            }
            // Comes after the raise is used up, so the second stop in ".." takes the raise and
            // still leaves it set.
            raise = raise || c == '.' || c == '!';
        } else {
            // A dropped space leaves out behind the input, never ahead, so both may share a
            // buffer.
            if (c == ' ') {
                raise = true;
                continue;
            }
            if (raise)
                c = toUpperAnsi(c);
            raise = false;
        }
        *out++ = static_cast<char>(c);
    }
    return static_cast<std::size_t>(out - start);
}

} // namespace

const Kernel kScalarKernel{"scalar", scalarRepair};

const simd::KernelList<Kernel>& kernels() {
    static const simd::KernelList<Kernel> list{
        {simd::InstructionSet::Portable, &kScalarKernel},
#ifdef VEXLORA_X86_KERNELS
        {simd::InstructionSet::Ssse3, &kSsse3Kernel},
        {simd::InstructionSet::Avx2, &kAvx2Kernel},
#endif
    };
    return list;
}

} // namespace vexlora::caps_kernels
