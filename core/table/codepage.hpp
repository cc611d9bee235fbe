#pragma once
// Tables that re-read text written in another Cyrillic code page as Windows-1251.

#include "core/table/table.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace vexlora {

// The code page names codePageTable accepts, as shown to the user.
[[nodiscard]] std::vector<std::string_view> supportedCodePageNames();

// The other name a code page is known by, or empty ("x-mac-cyrillic" for MacCyrillic).
[[nodiscard]] std::string_view codePageAlias(std::string_view name);

// The name as supportedCodePageNames spells it, for any spelling codePageTable
// accepts; nothing for a name outside the list.
[[nodiscard]] std::optional<std::string_view> canonicalCodePageName(std::string_view name);

// The table that turns each byte of text written in code page `name` into the
// Windows-1251 bytes of the character it stands for there ("?" where Windows-1251
// lacks it; byte 0 keeps "{0}"). Names match case-insensitively, aliases included.
// Nothing for a name outside the supported list or a converter the C library lacks.
[[nodiscard]] std::optional<SubstitutionTable> codePageTable(std::string_view name);

} // namespace vexlora
