#pragma once
// Windows-1251 as the C library knows it, for the fuzz targets to compare the
// program's own tables with: glibc's iconv gives the code page, the C.UTF-8
// locale gives the case of each character. Byte 0x98, which the code page
// leaves undefined, stands for U+0098, as the program has it.

#include "fuzz_check.hpp"

#include <array>
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <iconv.h>
#include <map>
#include <string>
#include <string_view>

namespace vexlora::fuzz {

class ReferenceCp1251 {
  public:
    // Built once; a C library without the code page or the locale ends the run.
    static const ReferenceCp1251& get() {
        static const ReferenceCp1251 reference;
        return reference;
    }

    // The byte of a code point, or '?' where the code page has none.
    [[nodiscard]] char byteOf(char32_t codePoint) const {
        const auto it = byteOf_.find(codePoint);
        return it == byteOf_.end() ? '?' : static_cast<char>(it->second);
    }
    [[nodiscard]] const std::string& utf8Of(unsigned char byte) const { return utf8_[byte]; }
    [[nodiscard]] unsigned char upper(unsigned char byte) const { return upper_[byte]; }
    [[nodiscard]] unsigned char lower(unsigned char byte) const { return lower_[byte]; }

  private:
    ReferenceCp1251() {
        FUZZ_REQUIRE(std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr);
        const iconv_t toUtf32 = ::iconv_open("UTF-32LE", "WINDOWS-1251");
        const iconv_t toUtf8 = ::iconv_open("UTF-8", "WINDOWS-1251");
        FUZZ_REQUIRE(toUtf32 != reinterpret_cast<iconv_t>(-1));
        FUZZ_REQUIRE(toUtf8 != reinterpret_cast<iconv_t>(-1));
        for (int b = 0; b < 256; ++b) {
            if (b == 0x98) {
                codePoint_[b] = 0x98;
                utf8_[b] = "\xC2\x98";
            } else {
                std::uint32_t unit = 0;
                FUZZ_REQUIRE(convert(toUtf32, static_cast<char>(b), reinterpret_cast<char*>(&unit),
                                     sizeof unit) == sizeof unit);
                codePoint_[b] = unit;
                char utf8[4];
                const std::size_t length = convert(toUtf8, static_cast<char>(b), utf8, sizeof utf8);
                FUZZ_REQUIRE(length > 0);
                utf8_[b].assign(utf8, length);
            }
            byteOf_[codePoint_[b]] = static_cast<unsigned char>(b);
        }
        ::iconv_close(toUtf32);
        ::iconv_close(toUtf8);
        for (int b = 0; b < 256; ++b) {
            upper_[b] = caseOf(b, [](std::wint_t c) { return std::towupper(c); });
            lower_[b] = caseOf(b, [](std::wint_t c) { return std::towlower(c); });
        }
    }

    // One byte through iconv; returns the length of what came out.
    static std::size_t convert(iconv_t cd, char byte, char* out, std::size_t room) {
        char* in = &byte;
        std::size_t inLeft = 1;
        std::size_t outLeft = room;
        FUZZ_REQUIRE(::iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1));
        return room - outLeft;
    }

    // The byte of the character's other case, where the code page has it.
    unsigned char caseOf(int byte, std::wint_t (*change)(std::wint_t)) const {
        const auto other =
            static_cast<char32_t>(change(static_cast<std::wint_t>(codePoint_[byte])));
        const auto it = byteOf_.find(other);
        return it == byteOf_.end() ? static_cast<unsigned char>(byte) : it->second;
    }

    std::array<char32_t, 256> codePoint_{};
    std::array<std::string, 256> utf8_;
    std::array<unsigned char, 256> upper_{};
    std::array<unsigned char, 256> lower_{};
    std::map<char32_t, unsigned char> byteOf_;
};

} // namespace vexlora::fuzz
