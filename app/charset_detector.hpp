#pragma once
// Debian's general-purpose charset detector (uchardet), in the code page names of
// codepage.hpp.

#include <string>
#include <string_view>
#include <vector>

namespace vexlora {

// The detector's own name for the charset of the bytes, empty when it cannot tell.
[[nodiscard]] std::string detectorCharset(std::string_view bytes);

// The detector's charset as supportedCodePageNames spells it, or "UTF-8", or empty when
// it is none of those.
[[nodiscard]] std::string_view detectedCharset(std::string_view bytes);

// Every charset detectedCharset can give.
[[nodiscard]] const std::vector<std::string_view>& detectableCharsets();

} // namespace vexlora
