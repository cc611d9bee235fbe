#pragma once
// Qt lays out a text block whole, so a pane shows a very long line as several
// blocks: the break before each further piece is a soft break, standing for no
// bytes at all.

#include <QString>
#include <QStringView>

#include <vector>

namespace vexlora::ui {

// Lines longer than this many characters are shown folded.
inline constexpr qsizetype kFoldWidth = 4096;

struct FoldedText {
    // The text with a paragraph separator (U+2029) at every break, real or soft.
    QString text;
    // One entry per paragraph separator in `text`, in order: true for a soft break.
    std::vector<bool> softBreaks;
};

// `shown` (pane text, lines ending in U+2029) with every line cut into pieces of
// at most `width` characters; a line of exactly `width` characters stays whole.
[[nodiscard]] FoldedText foldLines(QString shown, qsizetype width = kFoldWidth);

} // namespace vexlora::ui
