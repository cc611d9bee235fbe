#pragma once
// Tables that write the Russian letters of Windows-1251 text in Latin letters.

#include "core/table/table.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace vexlora {

// The schemes transliterationTable knows, as the user names them.
[[nodiscard]] std::vector<std::string_view> transliterationNames();

// The Identity set with the 66 Russian letters (а..я, ё and their capitals)
// written in Latin by the scheme `name`: a capital gives its small letter's text
// with the first letter raised ("Щ" gives "Shch"), as a byte table cannot know
// whether the rest of the word is in capitals. Other letters, Ukrainian ones
// included, stay as they are. Nothing for an unknown name.
[[nodiscard]] std::optional<SubstitutionTable> transliterationTable(std::string_view name);

} // namespace vexlora
