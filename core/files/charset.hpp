#pragma once
// The ".charset" file format: 256 lines "NNN=text", CR LF after each.

#include "core/table/table.hpp"

#include <string>
#include <string_view>
#include <variant>

namespace vexlora {

// An entry that a charset file would not give back, so that a table holding it
// is not written: one with CR, LF or NUL, which end a line (but entry 10 of
// exactly LF and entry 13 of exactly CR, written "[10]" and "[13]"), and entry
// 10 of "[10]" or 13 of "[13]", which would read back as LF and CR.
struct UnwritableEntry {
    unsigned char code;
    bool operator==(const UnwritableEntry&) const = default;
};

// The whole table as file contents, or the first entry that the file would not
// give back. Entry 10 of exactly LF is written "[10]", entry 13 of exactly CR
// "[13]", so that neither breaks the line structure.
[[nodiscard]] std::variant<AnsiText, UnwritableEntry> writeCharset(const SubstitutionTable& table);

// Applies every line of a charset file to the table, in file order. Lines
// whose number is outside 0..255 are skipped; nothing else is ever rejected.
void readCharset(SubstitutionTable& table, std::string_view contents);

// The name with ".charset" appended unless it already ends with it, in any case.
[[nodiscard]] std::string withCharsetExtension(std::string_view name);

} // namespace vexlora
