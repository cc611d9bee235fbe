#include "core/files/charset.hpp"

#include <algorithm>

namespace vexlora {
namespace {

constexpr std::string_view kExtension = ".charset";
// The bytes that end a line, and the texts that stand for LF and CR on lines 10 and 13.
constexpr std::string_view kLineEnds("\r\n\0", 3);
constexpr std::string_view kEscapedLf = "[10]";
constexpr std::string_view kEscapedCr = "[13]";

[[nodiscard]] bool isLineEnd(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

// The code a line sets: the number in its first three bytes, if it is 0..255.
[[nodiscard]] std::optional<unsigned char> codeOf(std::string_view line) {
    const std::int32_t code = parseNumber(line.substr(0, 3));
    if (code < 0 || code > 255)
        return std::nullopt;
    return static_cast<unsigned char>(code);
}

// Where a line's text starts: byte 4 is the "=" the writer puts there, never checked.
constexpr std::size_t kTextStart = 4;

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

void CharsetReader::feed(std::string_view bytes) {
    std::size_t start = 0;
    if (afterCr_ && !bytes.empty()) {
        afterCr_ = false;
        if (bytes.front() == '\n')
            start = 1; // the LF of a CR LF that the pieces cut apart
    }
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && !isLineEnd(bytes[end]))
            ++end;
        if (end == bytes.size()) {
            partial_.append(bytes.substr(start));
            inLine_ = true;
            return;
        }
        const std::string_view rest = bytes.substr(start, end - start);
        const bool empty = !inLine_ && rest.empty();
        if (inLine_) {
            partial_.append(rest);
            take(partial_);
            partial_ = AnsiText();
            inLine_ = false;
        } else {
            take(rest);
        }
        std::size_t next = end + 1;
        if (bytes[end] == '\r') {
            if (next == bytes.size())
                afterCr_ = true;
            else if (bytes[next] == '\n')
                ++next;
        }
        // Breaks that follow an empty line are empty lines too, each setting
        // entry 0 to the empty text again: a device of NULs is skipped over quickly.
        if (empty) {
            while (next < bytes.size() && isLineEnd(bytes[next]))
                ++next;
        }
        start = next;
    }
}

void CharsetReader::finish() {
    if (inLine_)
        take(partial_);
    partial_ = AnsiText();
    inLine_ = false;
    afterCr_ = false;
}

void CharsetReader::take(std::string_view line) {
    if (const auto code = codeOf(line))
        keep(*code, AnsiText(line.size() > kTextStart ? line.substr(kTextStart) : ""));
}

void CharsetReader::keep(unsigned char code, AnsiText text) {
    if (code == '\n' && text == kEscapedLf)
        text = "\n";
    else if (code == '\r' && text == kEscapedCr)
        text = "\r";
    texts_[code] = std::move(text);
}

void CharsetReader::applyTo(SubstitutionTable& table) const {
    for (int code = 0; code < 256; ++code) {
        if (const auto& text = texts_[static_cast<std::size_t>(code)])
            setEntry(table, static_cast<unsigned char>(code), *text);
    }
}

void readCharset(SubstitutionTable& table, std::string_view contents) {
    CharsetReader reader;
    reader.feed(contents);
    reader.finish();
    reader.applyTo(table);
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
