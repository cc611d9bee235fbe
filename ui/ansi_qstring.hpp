#pragma once
// The one place where Windows-1251 bytes become QString and back.
//
// Qt's text widgets reinterpret or drop control characters, so the bytes 01..1F
// (TAB aside) and 7F are shown as their Control Pictures (U+2401..U+241F,
// U+2421) and read back as the bytes. In a pane only a CR LF pair is a line
// break; a lone CR or LF shows as its picture. NUL never reaches a field.
// The pane functions and the field functions stand apart.

#include "core/ansi.hpp"

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace vexlora::ui {

// Text for a multi-line pane: CR LF becomes a paragraph separator (U+2029).
[[nodiscard]] QString toPaneString(std::string_view bytes);
// The length toPaneString gives: a CR LF pair is one character, a NUL none.
[[nodiscard]] qsizetype paneLength(std::string_view bytes);
// The bytes of a pane's raw text: every paragraph or line separator is CR LF.
[[nodiscard]] AnsiText fromPaneString(QStringView text);

// Text for a single-line field (a cell, the substitution field): every control
// byte shows as its picture, and 0x98, which Windows-1251 leaves unassigned, as
// U+FFFD, a mark every font has. Both read back as their bytes; a character
// without a byte reads as "?", a NUL as nothing.
[[nodiscard]] QString toCellString(std::string_view bytes);
[[nodiscard]] AnsiText fromCellString(QStringView text);
// What the clipboard receives for bytes of a field: every byte as its own
// character, control characters and U+0098 included.
[[nodiscard]] QString toCellClipboardString(std::string_view bytes);

// The byte one pane character stands for (a paragraph separator gives CR, the
// first byte of its CR LF); nothing for a NUL.
[[nodiscard]] std::optional<unsigned char> byteOfPaneChar(char16_t c);

// What the clipboard receives for shown pane text: pictures become the control
// characters again and paragraph separators become "\n".
[[nodiscard]] QString toClipboardString(QStringView shown);
// Pasted text as a pane shows it: "\r\n" and "\n" are line breaks, any other
// control character shows as its picture, NULs are dropped.
[[nodiscard]] QString fromClipboardString(QStringView pasted);

} // namespace vexlora::ui
