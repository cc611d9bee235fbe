#pragma once
// Text written in a code page by the C library, as another program would write it: the
// reference the code page tests hold our own tables and guesses against.

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

namespace vexlora::test {

// UTF-8 text in `page`, as iconv writes it; a failed conversion fails the test.
inline std::string encoded(const std::string& utf8, const char* page) {
    const iconv_t cd = ::iconv_open(page, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << page;
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // No code page the tests use takes more than two bytes for a character of UTF-8's two.
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t converted = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    EXPECT_NE(converted, static_cast<std::size_t>(-1)) << page;
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace vexlora::test
