#pragma once
// parseNumber as written from the number rules alone, in 32-bit arithmetic: the
// low 32 bits of a wrapping 64-bit value are the value modulo 2^32.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexlora::fuzz {

inline std::int32_t referenceNumber(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return 0;
    text.remove_prefix(start);
    std::uint32_t sign = 1;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        sign = text.front() == '-' ? 0xFFFFFFFFu : 1u;
        text.remove_prefix(1);
    }
    std::string_view digits = "0123456789";
    if (!text.empty() && (text.front() == '$' || text.front() == '%')) {
        digits = text.front() == '$' ? "0123456789ABCDEF" : "01";
        text.remove_prefix(1);
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        const std::size_t digit = digits.find(upper);
        if (digit == std::string_view::npos)
            break;
        value =
            value * static_cast<std::uint32_t>(digits.size()) + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value * sign);
}

} // namespace vexlora::fuzz
