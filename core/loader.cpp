#include "loader.hpp"

namespace vexlora {

AnsiText loadedText(const SubstitutionTable& table, std::string_view fileBytes) {
    std::size_t total = 0;
    for (const char c : fileBytes)
        total += (c == '\r' || c == '\n') ? 1 : table.cells[static_cast<unsigned char>(c)].size();
    AnsiText out;
    out.reserve(total);
    for (const char c : fileBytes) {
        if (c == '\r' || c == '\n')
            out += c;
        else
            out += table.cells[static_cast<unsigned char>(c)];
    }
    return out;
}

} // namespace vexlora
