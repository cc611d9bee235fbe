// The AVX2 kernel of the capitalisation, 32 bytes at a time; the last bytes go to the SSSE3
// kernel.

#include "core/tools/caps_kernels.hpp"

#ifdef VEXLORA_X86_KERNELS

#define VEXLORA_VECTOR_TARGET "avx2"
#include "core/tools/caps_vector.hpp"

namespace vexlora::caps_kernels {

const Kernel kAvx2Kernel{"avx2", repair<simd::Avx2, kSsse3Kernel>};

} // namespace vexlora::caps_kernels

#endif
