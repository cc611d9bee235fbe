#include "core/files/loader.hpp"

#include "core/decode/decode.hpp"
#include "core/editing/gap_buffer.hpp"

#include <cstring>

namespace vexlora {
namespace {

// Whether the cell of every byte but NUL, CR and LF is that byte itself.
[[nodiscard]] bool leavesAllButNul(const SubstitutionTable& table) {
    for (int byte = 1; byte < 256; ++byte) {
        const AnsiText& cell = table.cells[static_cast<std::size_t>(byte)];
        const bool same = cell.size() == 1 && static_cast<unsigned char>(cell[0]) == byte;
        if (!same && byte != '\r' && byte != '\n')
            return false;
    }
    return true;
}

} // namespace

TextMemory loadedText(const SubstitutionTable& table, std::string_view fileBytes) {
    // Loading is decoding through the cells' texts with the line breaks kept.
    SubstitutionTable throughCells;
    throughCells.entries = table.cells;
    throughCells.entries['\r'].assign(1, '\r');
    throughCells.entries['\n'].assign(1, '\n');
    // Room for the input's first gap, where the text keeps its length as most sets do.
    TextMemory text;
    text.reserveBlock(fileBytes.size() + GapBuffer::roomToGrow(fileBytes.size()));
    decodeText(throughCells, fileBytes, {}, text);
    return text;
}

TextMemory takeLoadedText(const SubstitutionTable& table, AnsiText&& fileBytes) {
    const bool asTheyAre =
        leavesAllButNul(table) && (std::memchr(fileBytes.data(), 0, fileBytes.size()) == nullptr ||
                                   (table.cells[0].size() == 1 && table.cells[0][0] == '\0'));
    if (asTheyAre)
        return std::move(fileBytes);
    return loadedText(table, std::string_view(fileBytes));
}

} // namespace vexlora
