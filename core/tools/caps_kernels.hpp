#pragma once
// The kernels behind Capitaliser: they lower-case a text, raise the letters the repair
// raises and, in the Words mode, drop the spaces. Internal to the core; the tests run
// every kernel the processor has against a reference.

#include "core/simd/kernel_list.hpp"
#include "core/tools/caps_mode.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace vexlora::caps_kernels {

struct Kernel {
    const char* name;
    // Writes the repaired text to out, which holds text.size() bytes and may be text.data()
    // itself, and returns how many it wrote. `raise` says whether the next letter is
    // raised, before and after.
    std::size_t (*repair)(CapsMode mode, bool& raise, std::string_view text, char* out);
};

// The portable reference.
extern const Kernel kScalarKernel;

#ifdef VEXLORA_X86_KERNELS
// Only to be run where the processor has the instruction set of the name.
extern const Kernel kSsse3Kernel;
extern const Kernel kAvx2Kernel;
#endif

// The kernels this processor can run, the scalar one first and the fastest last.
[[nodiscard]] const simd::KernelList<Kernel>& kernels();

} // namespace vexlora::caps_kernels
