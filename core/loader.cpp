#include "loader.hpp"

#include "decode.hpp"

namespace vexlora {

AnsiText loadedText(const SubstitutionTable& table, std::string_view fileBytes) {
    // Loading is decoding through the cells' texts with the line breaks kept.
    SubstitutionTable throughCells;
    throughCells.entries = table.cells;
    throughCells.entries['\r'] = "\r";
    throughCells.entries['\n'] = "\n";
    return decodeText(throughCells, fileBytes);
}

} // namespace vexlora
