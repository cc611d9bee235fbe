#include "core/tools/caps_kernels.hpp"

#include "core/ansi/ansi.hpp"

#ifdef VEXLORA_X86_CAPS_KERNELS
#include "core/tools/caps_x86.hpp"
#endif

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
            raise = raise || c == '.' || c == '!';
        } else {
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

#ifdef VEXLORA_X86_CAPS_KERNELS
namespace x86 {

const IrregularRows kIrregularRows = [] {
    IrregularRows rows{};
    for (unsigned b = 0x80; b < 0xC0; ++b) {
        const unsigned classes = kCaseLookups.byRow[b >> 4] & kCaseLookups.byColumn[b & 15];
        const auto byte = static_cast<unsigned char>(b);
        const unsigned partner = toUpperAnsi(byte) == byte ? toLowerAnsi(byte) : toUpperAnsi(byte);
        if (classes < kFirstIrregular || classes >= kStop || partner == b)
            continue;
        const unsigned capital = partner == toLowerAnsi(byte) ? 0x80 : 0;
        rows[(b - 0x80) >> 4][b & 15] = static_cast<unsigned char>(capital | (b ^ partner));
    }
    return rows;
}();

} // namespace x86
#endif

std::vector<Kernel> availableKernels() {
    std::vector<Kernel> kernels{kScalarKernel};
#ifdef VEXLORA_X86_CAPS_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        kernels.push_back(kSsse3Kernel);
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back(kAvx2Kernel);
#endif
    return kernels;
}

const Kernel& bestKernel() {
    static const Kernel best = availableKernels().back();
    return best;
}

} // namespace vexlora::caps_kernels
