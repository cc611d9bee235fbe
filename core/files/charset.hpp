#pragma once
// The ".charset" file format: 256 lines "NNN=text", CR LF after each.

#include "core/table/table.hpp"

#include <string>
#include <string_view>

namespace vexlora {

// The whole table as file contents. An entry of exactly LF is written "[10]",
// one of exactly CR "[13]", so that neither breaks the line structure.
[[nodiscard]] AnsiText writeCharset(const SubstitutionTable& table);

// Applies every line of a charset file to the table, in file order. Lines
// whose number is outside 0..255 are skipped; nothing else is ever rejected.
void readCharset(SubstitutionTable& table, std::string_view contents);

// The name with ".charset" appended unless it already ends with it, in any case.
[[nodiscard]] std::string withCharsetExtension(std::string_view name);

} // namespace vexlora
