#include "line_folding.hpp"

namespace vexlora::ui {

FoldedText foldLines(QStringView shown, qsizetype width) {
    constexpr QChar kBreak(0x2029);
    FoldedText folded;
    folded.text.reserve(shown.size() + shown.size() / width);
    qsizetype lineStart = 0;
    while (true) {
        const qsizetype found = shown.indexOf(kBreak, lineStart);
        const qsizetype lineEnd = found < 0 ? shown.size() : found;
        for (qsizetype piece = lineStart; piece < lineEnd; piece += width) {
            if (piece > lineStart) {
                folded.text += kBreak;
                folded.softBreaks.push_back(true);
            }
            folded.text += shown.mid(piece, std::min(width, lineEnd - piece));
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
