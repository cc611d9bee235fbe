#pragma once
// Turning the bytes of a loaded text file into the text of the input pane.

#include "core/memory/text_memory.hpp"
#include "core/table/table.hpp"

#include <string_view>

namespace vexlora {

// Every byte but CR and LF becomes the current text of its cell, so a NUL,
// which no field can hold, arrives as cell 0's "{0}".
[[nodiscard]] TextMemory loadedText(const SubstitutionTable& table, std::string_view fileBytes);
// The same, taking the file's bytes over as they are when the cells leave every byte
// of the file as it is, as the Identity set does for a file without NUL: a large
// file then costs no second copy.
[[nodiscard]] TextMemory takeLoadedText(const SubstitutionTable& table, AnsiText&& fileBytes);

} // namespace vexlora
