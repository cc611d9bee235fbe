#include "ansi_qstring.hpp"

#include <array>
#include <cstdint>

namespace vexlora::ui {
namespace {

constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kPictureOfNul = 0x2400;
constexpr char16_t kPictureOfDelete = 0x2421;

[[nodiscard]] constexpr bool isPictured(unsigned char byte) {
    return (byte >= 0x01 && byte < 0x20 && byte != '\t') || byte == 0x7F;
}

[[nodiscard]] constexpr char16_t pictureOf(unsigned char byte) {
    return byte == 0x7F ? kPictureOfDelete : static_cast<char16_t>(kPictureOfNul + byte);
}

// What each byte shows as in a pane: its Windows-1251 character or its control picture.
constexpr std::array<char16_t, 256> kShown = [] {
    std::array<char16_t, 256> shown = kCp1251ToUnicode;
    for (int b = 0; b < 256; ++b)
        if (isPictured(static_cast<unsigned char>(b)))
            shown[b] = pictureOf(static_cast<unsigned char>(b));
    return shown;
}();

// In a field the unassigned byte 0x98 shows as a mark: fonts have no glyph for U+0098.
constexpr unsigned char kUnassigned = 0x98;
constexpr char16_t kUnassignedMark = 0xFFFD;
constexpr std::array<char16_t, 256> kCellShown = [] {
    std::array<char16_t, 256> shown = kShown;
    shown[kUnassigned] = kUnassignedMark;
    return shown;
}();

// The byte of every UTF-16 unit, -1 where Windows-1251 has none. Control
// pictures and raw control characters both read as the control byte; NUL
// reads as nothing (-2).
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

const ReverseTable& reverseTable() {
    static const ReverseTable table(kShown);
    return table;
}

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

// The bytes of text; `isLineBreak` tells which units are a pane's line breaks,
// each of which becomes CR LF.
template <typename IsLineBreak>
AnsiText bytesOf(QStringView text, const ReverseTable& table, IsLineBreak isLineBreak) {
    const auto& byteOf = table.byteOf;
    const char16_t* units = text.utf16();
    const auto size = static_cast<std::size_t>(text.size());
    // A plain sum, which the compiler vectorises, unlike count_if over the predicate.
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < size; ++i)
        breaks += isLineBreak(units[i]) ? 1 : 0;
    AnsiText out(size + breaks, '\0');
    char* dst = out.data();
    std::size_t at = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = units[i];
        // ASCII but NUL stands for itself: the common case, without the table.
        if (c > 0 && c < 0x80 && !isLineBreak(c)) {
            dst[at++] = static_cast<char>(c);
            continue;
        }
        if (isLineBreak(c)) {
            dst[at++] = '\r';
            dst[at++] = '\n';
            continue;
        }
        const int byte = byteOf[c];
        if (byte >= 0) {
            dst[at++] = static_cast<char>(byte);
        } else if (byte == kNoByte) {
            // A character outside the BMP is one character the code page lacks.
            if (isHighSurrogate(c) && i + 1 < size && isLowSurrogate(units[i + 1]))
                ++i;
            dst[at++] = '?';
        }
    }
    out.resize(at);
    return out;
}

[[nodiscard]] QString shownOf(std::string_view bytes, const std::array<char16_t, 256>& shown,
                              bool crLfIsBreak) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype at = 0;
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (crLfIsBreak && byte == '\r' && i + 1 < size && bytes[i + 1] == '\n') {
            dst[at++] = kParagraphSeparator;
            ++i;
            continue;
        }
        if (byte != 0)
            dst[at++] = shown[byte];
    }
    out.truncate(at);
    return out;
}

} // namespace

QString toPaneString(std::string_view bytes) {
    return shownOf(bytes, kShown, true);
}

qsizetype paneLength(std::string_view bytes) {
    // Plain sums over neighbouring bytes, which the compiler vectorises.
    std::size_t joined = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        joined += (bytes[i] == '\r' && bytes[i + 1] == '\n') ? 1 : 0;
    std::size_t dropped = 0;
    for (const char c : bytes)
        dropped += c == '\0' ? 1 : 0;
    return static_cast<qsizetype>(bytes.size() - joined - dropped);
}

AnsiText fromPaneString(QStringView text) {
    return bytesOf(text, reverseTable(), [](char16_t c) {
        return c == kParagraphSeparator || c == kLineSeparator || c == u'\n';
    });
}

QString toCellString(std::string_view bytes) {
    return shownOf(bytes, kCellShown, false);
}

AnsiText fromCellString(QStringView text) {
    return bytesOf(text, cellReverseTable(), [](char16_t) { return false; });
}

QString toCellClipboardString(std::string_view bytes) {
    return shownOf(bytes, kCp1251ToUnicode, false);
}

std::optional<unsigned char> byteOfPaneChar(char16_t c) {
    if (c == kParagraphSeparator || c == kLineSeparator)
        return static_cast<unsigned char>('\r');
    const int byte = reverseTable().byteOf[c];
    if (byte == kDropped)
        return std::nullopt;
    return static_cast<unsigned char>(byte == kNoByte ? '?' : byte);
}

QString toClipboardString(QStringView shown) {
    QString out;
    out.reserve(shown.size());
    for (const QChar qc : shown) {
        const char16_t c = qc.unicode();
        if (c == kParagraphSeparator || c == kLineSeparator)
            out += u'\n';
        else if (c == kPictureOfDelete)
            out += QChar(0x7F);
        else if (c > kPictureOfNul && c < kPictureOfNul + 0x20 && c != kPictureOfNul + '\t')
            out += QChar(static_cast<char16_t>(c - kPictureOfNul));
        else
            out += qc;
    }
    return out;
}

QString fromClipboardString(QStringView pasted) {
    QString out;
    out.reserve(pasted.size());
    const qsizetype size = pasted.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = pasted[i].unicode();
        if (c == u'\r' && i + 1 < size && pasted[i + 1] == u'\n')
            continue; // the "\n" that follows makes the break
        if (c == u'\n')
            out += QChar(kParagraphSeparator);
        else if (c < 0x80 && isPictured(static_cast<unsigned char>(c)))
            out += QChar(pictureOf(static_cast<unsigned char>(c)));
        else if (c != 0)
            out += pasted[i];
    }
    return out;
}

} // namespace vexlora::ui
