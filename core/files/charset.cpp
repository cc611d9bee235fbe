#include "core/files/charset.hpp"

#include <algorithm>

namespace vexlora {
namespace {

constexpr std::string_view kExtension = ".charset";
// The bytes that end a line, and the texts that stand for LF and CR on lines 10 and 13.
constexpr std::string_view kLineEnds("\r\n\0", 3);
constexpr std::string_view kEscapedLf = "[10]";
constexpr std::string_view kEscapedCr = "[13]";

// Splits at CR LF, a lone CR, a lone LF or a NUL; a last line without a break
// still counts, but nothing after the final break does.
template <typename LineHandler> void forEachLine(std::string_view contents, LineHandler handle) {
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = start;
        while (end < contents.size() && contents[end] != '\r' && contents[end] != '\n' &&
               contents[end] != '\0')
            ++end;
        handle(contents.substr(start, end - start));
        if (end == contents.size())
            break;
        std::size_t next = end + 1;
        if (contents[end] == '\r' && next < contents.size() && contents[next] == '\n')
            ++next;
        start = next;
    }
}

} // namespace

std::variant<AnsiText, UnwritableEntry> writeCharset(const SubstitutionTable& table) {
    AnsiText out;
    for (int code = 0; code < 256; ++code) {
        std::string_view entry = table.entries[code];
        if (code == '\n' && entry == "\n")
            entry = kEscapedLf;
        else if (code == '\r' && entry == "\r")
            entry = kEscapedCr;
        else if (entry.find_first_of(kLineEnds) != std::string_view::npos ||
                 (code == '\n' && entry == kEscapedLf) || (code == '\r' && entry == kEscapedCr))
            return UnwritableEntry{static_cast<unsigned char>(code)};
        out += static_cast<char>('0' + code / 100);
        out += static_cast<char>('0' + code / 10 % 10);
        out += static_cast<char>('0' + code % 10);
        out += '=';
        out += entry;
        out += "\r\n";
    }
    return out;
}

void readCharset(SubstitutionTable& table, std::string_view contents) {
    forEachLine(contents, [&table](std::string_view line) {
        const std::int32_t code = parseNumber(line.substr(0, 3));
        if (code < 0 || code > 255)
            return;
        // Byte 4 is the "=" the writer puts there; it is never checked.
        std::string_view text = line.size() > 4 ? line.substr(4) : std::string_view{};
        if (code == '\n' && text == kEscapedLf)
            text = "\n";
        else if (code == '\r' && text == kEscapedCr)
            text = "\r";
        setEntry(table, static_cast<unsigned char>(code), text);
    });
}

std::string withCharsetExtension(std::string_view name) {
    std::string result(name);
    if (name.size() >= kExtension.size()) {
        const AnsiText tail = lowerCased(name.substr(name.size() - kExtension.size()));
        if (tail == kExtension)
            return result;
    }
    return result + std::string(kExtension);
}

} // namespace vexlora
