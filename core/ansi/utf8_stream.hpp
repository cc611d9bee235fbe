#pragma once
// UTF-8 that arrives in pieces, converted to Windows-1251.

#include "core/ansi/ansi.hpp"

#include <string>
#include <string_view>

namespace vexlora {

// Converts exactly as utf8ToCp1251 converts the whole text at once, however
// the text is cut: a character split between two pieces is held back until
// the rest of it arrives.
class Utf8Decoder {
  public:
    void feed(std::string_view utf8, AnsiText& out);
    // Converts what is still held back (an unfinished character gives "?").
    void finish(AnsiText& out);

  private:
    std::string pending_;
};

} // namespace vexlora
