#pragma once
// The Cyrillic code pages: the characters of their bytes, the tables that re-read their text
// as Windows-1251 and the tables that undo Windows-1251 text shown as one of them.

#include "core/ansi/page_encoder.hpp"
#include "core/table/table.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace vexlora {

// The code page names codePageTable accepts, as shown to the user.
[[nodiscard]] std::vector<std::string_view> supportedCodePageNames();

// The pages text may have been shown as before it was saved again: the supported ones
// and WINDOWS-1252, the Latin page of western Windows.
[[nodiscard]] std::vector<std::string_view> shownAsPageNames();

// The other name a code page is known by, or empty ("x-mac-cyrillic" for MacCyrillic).
[[nodiscard]] std::string_view codePageAlias(std::string_view name);

// The name as supportedCodePageNames spells it, for any spelling codePageTable
// accepts; nothing for a name outside the list.
[[nodiscard]] std::optional<std::string_view> canonicalCodePageName(std::string_view name);

// The same over shownAsPageNames.
[[nodiscard]] std::optional<std::string_view> canonicalShownAsName(std::string_view name);

// The characters of any page of shownAsPageNames, in any spelling; nothing for another
// name or a converter the C library lacks.
[[nodiscard]] std::optional<PageCharacters> pageCharacters(std::string_view name);

// The table that turns each byte of text written in code page `name` into the
// Windows-1251 bytes of the character it stands for there ("?" where Windows-1251
// lacks it; byte 0 keeps "{0}"). Names match case-insensitively, aliases included.
// Nothing for a name outside the supported list or a converter the C library lacks.
[[nodiscard]] std::optional<SubstitutionTable> codePageTable(std::string_view name);

// The table that undoes Windows-1251 text shown as code page `name` and saved as
// Windows-1251 again: each byte goes back to the Windows-1251 byte that page showed
// as its character. Bytes no such saving gives keep themselves, and so does "?",
// which stands for every character Windows-1251 lacked.
[[nodiscard]] std::optional<SubstitutionTable> reverseCodePageTable(std::string_view name);

// The encoder of text shown as a page of shownAsPageNames and saved as UTF-8: with
// Latin-1's controls for WINDOWS-1252, and U+FFFD for the one byte WINDOWS-1251 leaves
// undefined.
[[nodiscard]] std::optional<PageEncoder> pageEncoder(std::string_view name);

} // namespace vexlora
