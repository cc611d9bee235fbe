// The SSSE3 kernel, for processors without AVX2: the vector decoding 16 bytes at a time, its
// byte lookup row by row (SSSE3 has no byte blend), and input dense in short entries through
// the shuffle expansion where the table allows it.

#include "core/decode/decode_paths.hpp"

#ifdef VEXLORA_X86_KERNELS

#define VEXLORA_VECTOR_TARGET "ssse3"
#include "core/decode/decode_vector.hpp"

namespace vexlora::decode_paths {

const Kernel kSsse3Kernel{"ssse3", decodedSize<simd::Ssse3>, decodeInto<simd::Ssse3, true>};

} // namespace vexlora::decode_paths

#endif
