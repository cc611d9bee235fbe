#pragma once
// The one place where Windows-1251 bytes become QString and back.
//
// Qt's line edits reinterpret or drop control characters, so in a single-line
// field the bytes 01..1F (TAB aside) and 7F are shown as their Control Pictures
// (U+2401..U+241F, U+2421) and read back as the bytes. NUL never reaches a field.

#include "core/ansi.hpp"

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace vexlora::ui {

// A pane keeps its bytes and draws them itself; these are its text's crossings
// to Qt: the character of each byte, and the text that goes to and comes from
// other programs.

// The Windows-1251 character of a byte (0x98, which has none, stands for U+0098).
[[nodiscard]] char16_t characterOf(unsigned char byte);
// A pane's bytes for the clipboard: every byte as its character, control bytes as
// the real control characters, a CR LF pair as "\n"; NUL, which other programs
// take for the end of the text, is left out.
[[nodiscard]] QString toPaneClipboardText(std::string_view bytes);
// Text typed or pasted into a pane: "\r\n" and "\n" become CR LF, a lone "\r" a CR,
// NUL vanishes, and a character Windows-1251 lacks becomes "?".
[[nodiscard]] AnsiText fromPaneClipboardText(QStringView text);

// Text for a single-line field: every control byte shows as its picture.
[[nodiscard]] QString toCellString(std::string_view bytes);
[[nodiscard]] AnsiText fromCellString(QStringView text);

// What the clipboard receives for text shown in a field: pictures become the
// control characters again.
[[nodiscard]] QString toClipboardString(QStringView shown);

} // namespace vexlora::ui
