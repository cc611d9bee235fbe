// The AVX2 kernel: the vector decoding 32 bytes at a time, its byte lookup blended from all
// 16 rows for tables that change more than a few; input dense in short entries goes through
// the entries' words, which here measured no slower than the shuffle expansion.

#include "core/decode/decode_paths.hpp"

#ifdef VEXLORA_X86_KERNELS

#define VEXLORA_VECTOR_TARGET "avx2"
#include "core/decode/decode_vector.hpp"

namespace vexlora::decode_paths {

const Kernel kAvx2Kernel{"avx2", decodedSize<simd::Avx2>, decodeInto<simd::Avx2, false>};

} // namespace vexlora::decode_paths

#endif
