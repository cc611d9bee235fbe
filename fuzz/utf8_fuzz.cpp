// The UTF-8 conversions both ways against a plain decoder and glibc's code page:
// any bytes as UTF-8, and the same bytes as Windows-1251 text.

#include "core/ansi/ansi.hpp"
#include "fuzz_check.hpp"
#include "reference_utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vexlora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FUZZ_REQUIRE(utf8ToCp1251(bytes) == fuzz::referenceUtf8ToCp1251(bytes));
    const std::string utf8 = cp1251ToUtf8(bytes);
    FUZZ_REQUIRE(utf8 == fuzz::referenceCp1251ToUtf8(bytes));
    // Every byte has its character, so the text comes back whole.
    FUZZ_REQUIRE(utf8ToCp1251(utf8) == bytes);
    return 0;
}
