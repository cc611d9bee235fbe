// The SSSE3 kernel of the capitalisation, 16 bytes at a time; the last bytes go to the scalar
// kernel.

#include "core/tools/caps_kernels.hpp"

#ifdef VEXLORA_X86_KERNELS

#define VEXLORA_VECTOR_TARGET "ssse3"
#include "core/tools/caps_vector.hpp"

namespace vexlora::caps_kernels {

const Kernel kSsse3Kernel{"ssse3", repair<simd::Ssse3, kScalarKernel>};

} // namespace vexlora::caps_kernels

#endif
