#pragma once
// The one place where Windows-1251 bytes become QString and back.
//
// A pane keeps its bytes and draws them itself: its text crosses to Qt only as the
// character of each byte and as what goes to and comes from the clipboard. Qt's
// line edits reinterpret or drop control characters, so in a single-line field
// the bytes 01..1F (TAB aside) and 7F are shown as their Control Pictures
// (U+2401..U+241F, U+2421) and read back as the bytes. NUL never reaches a field.

#include "core/ansi/ansi.hpp"

#include <QString>
#include <QStringView>

#include <string_view>

namespace vexlora::ui {

// The Windows-1251 character of a byte (0x98, which has none, stands for U+0098).
[[nodiscard]] char16_t characterOf(unsigned char byte);
// Every byte as its character, NUL as U+0000: one character a byte, so that the
// offsets of assistive tools and input methods are the bytes' positions.
[[nodiscard]] QString toCharacters(std::string_view bytes);
// A pane's bytes for the clipboard: every byte as its character, control bytes as
// the real control characters, a CR LF pair as "\n"; NUL, which other programs
// take for the end of the text, is left out.
[[nodiscard]] QString toPaneClipboardText(std::string_view bytes);
// Text typed or pasted into a pane: "\r\n" and "\n" become CR LF, a lone "\r" a CR,
// NUL vanishes, and a character Windows-1251 lacks becomes "?".
[[nodiscard]] AnsiText fromPaneClipboardText(QStringView text);

// Text for a single-line field (a cell, the substitution field): every control
// byte shows as its picture, and 0x98, which Windows-1251 leaves unassigned, as
// U+FFFD, a mark every font has. Both read back as their bytes; a character
// without a byte reads as "?", a NUL as nothing.
[[nodiscard]] QString toCellString(std::string_view bytes);
[[nodiscard]] AnsiText fromCellString(QStringView text);
// What the clipboard receives for bytes of a field: every byte as its own
// character, control characters and U+0098 included.
[[nodiscard]] QString toCellClipboardString(std::string_view bytes);

} // namespace vexlora::ui
