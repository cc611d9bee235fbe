#pragma once
// The piece of a one-line field's text that is laid out: the bytes around the
// caret, enough to fill the field and more, shown as a line edit shows them (its
// text layout, control bytes as their pictures), with an input method's
// composition inline at the caret. An entry of any length costs the field no more
// than its piece.

#include "ui/text_field/text_view.hpp"

#include <QFont>
#include <QTextLayout>

#include <cstddef>

class QPainter;
class QPalette;

namespace vexlora::ui {

class FieldPiece {
  public:
    // Lays out text's bytes from..to, the composition at the caret when it lies
    // among them.
    void layOut(const PaneText& text, std::size_t from, std::size_t to, const QFont& font,
                const Preedit& preedit);

    [[nodiscard]] std::size_t start() const { return start_; }
    [[nodiscard]] std::size_t end() const { return end_; }
    // The x of the left edge of the byte at pos, from the piece's start.
    [[nodiscard]] qreal xOf(std::size_t pos) const;
    // The x of the caret, within the composition while there is one.
    [[nodiscard]] qreal caretX() const;
    // The position nearest to x.
    [[nodiscard]] std::size_t positionAt(qreal x) const;
    [[nodiscard]] qreal width() const;
    [[nodiscard]] int ascent() const;

    // Draws the piece with its origin at `origin`, the selected bytes in the
    // highlight colours, and the caret when `withCaret`.
    void draw(QPainter& painter, QPointF origin, const QPalette& colours, const QRect& clip,
              bool withCaret, int caretWidth) const;

  private:
    // Where the byte at pos stands in the layout, which holds the composition too.
    [[nodiscard]] int indexOf(std::size_t pos) const;

    QTextLayout layout_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::size_t caret_ = 0;
    std::size_t selectionStart_ = 0;
    std::size_t selectionEnd_ = 0;
    // The composition's length and its own caret, when it lies in the piece.
    int preeditLength_ = 0;
    int preeditCaret_ = 0;
    bool caretShown_ = true;
};

} // namespace vexlora::ui
