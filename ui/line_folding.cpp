/*
 * Cuts over-long lines of pane text into pieces with added U+2029 breaks and records for each
 * break whether it was added. A first pass counts the real breaks and looks for a long line; only
 * when it finds one does a second pass build a new text.
 */
#include "line_folding.hpp"

namespace vexlora::ui {
namespace {

constexpr QChar kBreak(0x2029);

} // namespace

FoldedText foldLines(QString shown, qsizetype width) {
    // Most texts have no line to fold: they go on as they are, without a copy.
    qsizetype breaks = 0;
    bool anyLong = false;
    for (qsizetype lineStart = 0;;) {
        const qsizetype found = shown.indexOf(kBreak, lineStart);
        anyLong = anyLong || (found < 0 ? shown.size() : found) - lineStart > width;
        if (found < 0)
            break;
        ++breaks;
        lineStart = found + 1;
    }
    if (!anyLong)
        return {std::move(shown), std::vector<bool>(static_cast<std::size_t>(breaks), false)};

    FoldedText folded;
    folded.text.reserve(shown.size() + shown.size() / width);
    for (qsizetype lineStart = 0;;) {
        const qsizetype found = shown.indexOf(kBreak, lineStart);
        const qsizetype lineEnd = found < 0 ? shown.size() : found;
        // A line of 10 characters at width 4 gives pieces starting at 0, 4 and 8, the last with 2
        // characters. An empty line gives none, only its real break below. The width must be above
        // 0.
        for (qsizetype piece = lineStart; piece < lineEnd; piece += width) {
            if (piece > lineStart) {
                folded.text += kBreak;
                folded.softBreaks.push_back(true);
            }
            folded.text += QStringView(shown).mid(piece, std::min(width, lineEnd - piece));
        }
        if (found < 0)
            break;
        folded.text += kBreak;
        folded.softBreaks.push_back(false);
        lineStart = found + 1;
    }
    return folded;
}

} // namespace vexlora::ui
