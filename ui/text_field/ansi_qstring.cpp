#include "ui/text_field/ansi_qstring.hpp"

#include <array>
#include <cstdint>

namespace vexlora::ui {
namespace {

constexpr char16_t kPictureOfNul = 0x2400;
constexpr char16_t kPictureOfDelete = 0x2421;

[[nodiscard]] constexpr bool isPictured(unsigned char byte) {
    return (byte >= 0x01 && byte < 0x20 && byte != '\t') || byte == 0x7F;
}

[[nodiscard]] constexpr char16_t pictureOf(unsigned char byte) {
    return byte == 0x7F ? kPictureOfDelete : static_cast<char16_t>(kPictureOfNul + byte);
}

// What each byte shows as in a field: its Windows-1251 character or its control
// picture; the unassigned byte 0x98 as a mark, since fonts have no glyph for U+0098.
constexpr unsigned char kUnassigned = 0x98;
constexpr char16_t kUnassignedMark = 0xFFFD;
constexpr std::array<char16_t, 256> kCellShown = [] {
    std::array<char16_t, 256> shown = kCp1251ToUnicode;
    for (int b = 0; b < 256; ++b)
        if (isPictured(static_cast<unsigned char>(b)))
            shown[b] = pictureOf(static_cast<unsigned char>(b));
    shown[kUnassigned] = kUnassignedMark;
    return shown;
}();

// The byte of every UTF-16 unit, -1 where Windows-1251 has none; NUL reads as
// nothing (-2). A table of characters may add further units for a byte.
constexpr int kNoByte = -1;
constexpr int kDropped = -2;

struct ReverseTable {
    std::array<std::int16_t, 0x10000> byteOf{};
    explicit ReverseTable(const std::array<char16_t, 256>& shown) {
        byteOf.fill(kNoByte);
        for (int b = 0; b < 256; ++b)
            byteOf[kCp1251ToUnicode[b]] = static_cast<std::int16_t>(b);
        for (int b = 1; b < 256; ++b)
            byteOf[shown[b]] = static_cast<std::int16_t>(b);
        byteOf[0] = kDropped;
    }
};

// Pane text has no pictures: a picture pasted into a pane is a character of its own.
const ReverseTable& paneReverseTable() {
    static const ReverseTable table(kCp1251ToUnicode);
    return table;
}

// A field's pictures and mark, and the raw characters, all read as their bytes.
const ReverseTable& cellReverseTable() {
    static const ReverseTable table(kCellShown);
    return table;
}

[[nodiscard]] bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
[[nodiscard]] bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// The bytes of text; a pane's "\r\n" and "\n" each become CR LF.
AnsiText bytesOf(QStringView text, const ReverseTable& table, bool lineBreaks) {
    const auto& byteOf = table.byteOf;
    const char16_t* units = text.utf16();
    const auto size = static_cast<std::size_t>(text.size());
    AnsiText out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = units[i];
        if (lineBreaks && c == u'\r' && i + 1 < size && units[i + 1] == u'\n')
            continue; // the "\n" that follows makes the break
        if (lineBreaks && c == u'\n') {
            out += "\r\n";
            continue;
        }
        // ASCII but NUL stands for itself: the common case, without the table.
        if (c > 0 && c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const int byte = byteOf[c];
        if (byte >= 0) {
            out += static_cast<char>(byte);
        } else if (byte == kNoByte) {
            // A character outside the BMP is one character the code page lacks.
            if (isHighSurrogate(c) && i + 1 < size && isLowSurrogate(units[i + 1]))
                ++i;
            out += '?';
        }
    }
    return out;
}

// Every byte as a character of `shown`, NUL left out; a CR LF pair as one "\n" when
// `pairedBreaks`.
[[nodiscard]] QString shownOf(std::string_view bytes, const std::array<char16_t, 256>& shown,
                              bool pairedBreaks) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype at = 0;
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (pairedBreaks && byte == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            continue; // the LF that follows makes the break
        if (byte != 0)
            dst[at++] = shown[byte];
    }
    out.truncate(at);
    return out;
}

} // namespace

char16_t characterOf(unsigned char byte) {
    return kCp1251ToUnicode[byte];
}

QString toCharacters(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (const char byte : bytes)
        *dst++ = kCp1251ToUnicode[static_cast<unsigned char>(byte)];
    return out;
}

QString toPaneClipboardText(std::string_view bytes) {
    return shownOf(bytes, kCp1251ToUnicode, true);
}

AnsiText fromPaneClipboardText(QStringView text) {
    return bytesOf(text, paneReverseTable(), true);
}

QString toCellString(std::string_view bytes) {
    return shownOf(bytes, kCellShown, false);
}

AnsiText fromCellString(QStringView text) {
    return bytesOf(text, cellReverseTable(), false);
}

QString toCellClipboardString(std::string_view bytes) {
    return shownOf(bytes, kCp1251ToUnicode, false);
}

} // namespace vexlora::ui
