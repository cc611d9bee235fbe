#include "decode.hpp"

#include <algorithm>
#include <cstring>

namespace vexlora {

void decodeAppend(const SubstitutionTable& table, std::string_view input, AnsiText& out) {
    std::size_t total = 0;
    for (const char c : input)
        total += table.entries[static_cast<unsigned char>(c)].size();
    std::size_t at = out.size();
    out.resize(at + total);
    char* dst = out.data();
    for (const char c : input) {
        const TableEntry& entry = table.entries[static_cast<unsigned char>(c)];
        std::memcpy(dst + at, entry.data(), entry.size());
        at += entry.size();
    }
}

AnsiText decodeText(const SubstitutionTable& table, std::string_view input) {
    AnsiText out;
    decodeAppend(table, input, out);
    return out;
}

LineWrapper::LineWrapper(std::int32_t width) : width_(width < 1 ? 1 : static_cast<std::size_t>(width)) {}

void LineWrapper::feed(std::string_view text, AnsiText& out) {
    // Lines cannot outnumber the bytes, so this bound never depends on the width alone.
    const std::size_t breaks = (column_ + text.size()) / width_;
    out.reserve(out.size() + text.size() + 2 * breaks + 2);
    while (!text.empty()) {
        const std::size_t take = std::min(width_ - column_, text.size());
        out.append(text.data(), take);
        text.remove_prefix(take);
        column_ += take;
        if (column_ == width_) {
            out += "\r\n";
            column_ = 0;
        }
    }
}

void LineWrapper::finish(AnsiText& out) {
    if (column_ > 0)
        out += "\r\n";
    column_ = 0;
}

AnsiText wrapLines(std::string_view text, std::int32_t width) {
    AnsiText out;
    LineWrapper wrapper(width);
    wrapper.feed(text, out);
    wrapper.finish(out);
    return out;
}

} // namespace vexlora
