// parseNumber against a reference written from the number rules alone.

#include "core/ansi/ansi.hpp"
#include "fuzz_check.hpp"
#include "reference_number.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vexlora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FUZZ_REQUIRE(parseNumber(text) == fuzz::referenceNumber(text));
    return 0;
}
