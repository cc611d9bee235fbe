#pragma once
// UTF-8 that arrives in pieces, converted to Windows-1251 or another single-byte page.

#include "core/ansi/ansi.hpp"

#include <string>
#include <string_view>

namespace vexlora {

// Converts exactly as utf8ToCp1251 (or appendUtf8AsPage) converts the whole text at
// once, however the text is cut: a character split between two pieces is held back
// until the rest of it arrives.
class Utf8Decoder {
  public:
    // Into Windows-1251, or into `page`, which must outlive the decoder.
    explicit Utf8Decoder(const PageEncoder* page = nullptr) : page_(page) {}
    // Into Windows-1251, with what it lacks carried in `carried` as appendUtf8AsCp1251
    // carries it; `carried` must outlive the decoder.
    explicit Utf8Decoder(std::deque<char32_t>& carried) : page_(nullptr), carried_(&carried) {}
    void feed(std::string_view utf8, std::string& out);
    // Converts what is still held back (an unfinished character gives "?").
    void finish(std::string& out);
    // How many "?" were put for characters the page lacks and malformed bytes.
    [[nodiscard]] std::size_t lost() const { return lost_; }

  private:
    std::size_t append(std::string_view utf8, bool final, std::string& out);
    const PageEncoder* page_;
    std::deque<char32_t>* carried_ = nullptr;
    std::string pending_;
    std::size_t lost_ = 0;
};

} // namespace vexlora
