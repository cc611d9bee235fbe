#pragma once
// Text tools: line splitting and the two capitalisation repairs.

#include "core/ansi/ansi.hpp"
#include "core/tools/caps_mode.hpp"

#include <optional>
#include <string_view>

namespace vexlora {

// The line width typed into the split prompt, or nothing when the answer is
// empty or its number is below 1.
[[nodiscard]] std::optional<std::int32_t> parseSplitWidth(std::string_view answer);

// Lower-cases the text, then raises the first byte that is not a space at the
// start and after every "." or "!".
[[nodiscard]] AnsiText capitaliseSentences(std::string_view text);

// Lower-cases the text, drops every space and raises the first byte and the
// byte after each run of spaces.
[[nodiscard]] AnsiText capitaliseWords(std::string_view text);

// Either repair over a text that arrives in pieces.
class Capitaliser {
  public:
    explicit Capitaliser(CapsMode mode) : mode_(mode) {}
    void feed(std::string_view text, AnsiText& out);
    // The same on a text repaired where it stands (the Words mode shortens it), which
    // spares the copy.
    void repairInPlace(AnsiText& text);

  private:
    CapsMode mode_;
    bool raise_ = true;
};

} // namespace vexlora
