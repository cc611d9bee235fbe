#include "core/files/charset.hpp"

#include <algorithm>
#include <array>
#include <cstring>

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

// Finds the line ends of a piece with memchr, which a huge entry needs to be read
// quickly; where each of the three bytes next stands is kept, so that short lines
// do not search the rest of the piece again for the two bytes they do not end with.
class LineEnds {
  public:
    explicit LineEnds(std::string_view bytes) : bytes_(bytes) {}
    // The first CR, LF or NUL at or after `start`, or the size of the piece.
    [[nodiscard]] std::size_t from(std::size_t start) {
        std::size_t first = bytes_.size();
        for (std::size_t k = 0; k < kLineEnds.size(); ++k) {
            if (!known_[k] || next_[k] < start) {
                const void* found =
                    std::memchr(bytes_.data() + start, kLineEnds[k], bytes_.size() - start);
                next_[k] =
                    found != nullptr
                        ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes_.data())
                        : bytes_.size();
                known_[k] = true;
            }
            first = std::min(first, next_[k]);
        }
        return first;
    }

  private:
    std::string_view bytes_;
    std::array<std::size_t, 3> next_{};
    std::array<bool, 3> known_{};
};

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

void CharsetReader::expect(std::size_t size) {
    expected_ = size;
}

void CharsetReader::feed(std::string_view bytes) {
    const std::size_t before = fed_;
    fed_ += bytes.size();
    std::size_t start = 0;
    if (afterCr_ && !bytes.empty()) {
        afterCr_ = false;
        if (bytes.front() == '\n')
            start = 1; // the LF of a CR LF that the pieces cut apart
    }
    LineEnds ends(bytes);
    while (start < bytes.size()) {
        const std::size_t end = ends.from(start);
        if (end == bytes.size()) {
            // A line that runs over a whole piece may be a huge entry: it takes the
            // room that the rest of a file of known size can give it at once.
            if (inLine_ && expected_ > before)
                partial_.reserve(partial_.size() + (expected_ - before));
            partial_.append(bytes.substr(start));
            inLine_ = true;
            return;
        }
        const std::string_view rest = bytes.substr(start, end - start);
        const bool empty = !inLine_ && rest.empty();
        if (inLine_) {
            partial_.append(rest);
            takeHeldLine();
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
        takeHeldLine();
    afterCr_ = false;
}

void CharsetReader::take(std::string_view line) {
    if (const auto code = codeOf(line))
        keep(*code, AnsiText(line.size() > kTextStart ? line.substr(kTextStart) : ""));
}

void CharsetReader::takeHeldLine() {
    // Its text is kept where it stands: a line that ran over pieces may be a huge entry.
    if (const auto code = codeOf(partial_)) {
        partial_.erase(0, std::min(kTextStart, partial_.size()));
        keep(*code, std::move(partial_));
    }
    partial_ = AnsiText();
    inLine_ = false;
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
