#pragma once
// Text written in a code page by the C library, as another program would write it: the
// reference the code page tests hold our own tables and guesses against.

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

namespace vexlora::test {

// Text converted by iconv from one encoding to another; a failed conversion fails the test.
inline std::string converted(const std::string& text, const char* from, const char* to) {
    const iconv_t cd = ::iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // No conversion the tests make takes more than four bytes for a byte of its input.
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    EXPECT_NE(result, static_cast<std::size_t>(-1)) << from << " to " << to;
    out.resize(out.size() - outLeft);
    return out;
}

// UTF-8 text in `page`, as iconv writes it.
inline std::string encoded(const std::string& utf8, const char* page) {
    return converted(utf8, "UTF-8", page);
}

// Bytes of `page` shown as characters, in UTF-8.
inline std::string decoded(const std::string& bytes, const char* page) {
    return converted(bytes, page, "UTF-8");
}

// Bytes of Windows-1251 shown as characters in UTF-8 by a viewer that shows the one byte
// the page leaves undefined, 0x98, as U+FFFD, which iconv refuses to.
inline std::string decodedWithReplacement(const std::string& bytes) {
    std::string shown;
    for (const char c : bytes)
        shown += c == '\x98' ? std::string("\uFFFD") : decoded(std::string(1, c), "WINDOWS-1251");
    return shown;
}

// UTF-8 text in `page`, each character the page lacks as "?", as a program that saves
// what it shows writes it.
inline std::string encodedOrQuestionMarks(const std::string& utf8, const char* page) {
    const iconv_t cd = ::iconv_open(page, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << page;
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char* in = const_cast<char*>(utf8.data() + i);
        std::size_t inLeft = length;
        char bytes[8];
        char* outPtr = bytes;
        std::size_t outLeft = sizeof bytes;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool ok =
            ::iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
        out += ok ? std::string(bytes, sizeof bytes - outLeft) : std::string("?");
        i += length;
    }
    ::iconv_close(cd);
    return out;
}

} // namespace vexlora::test
