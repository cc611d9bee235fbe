#pragma once
// Whether the tests run under AddressSanitizer, whose allocator and address space
// behave unlike the C library's.

namespace vexlora::test {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXLORA_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VEXLORA_TEST_UNDER_ASAN)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

} // namespace vexlora::test
