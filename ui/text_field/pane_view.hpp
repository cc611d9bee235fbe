#pragma once
// The multi-line view of a pane's text: it draws the lines in view, scrolls, keeps
// the caret in view and lit, and lays an input method's composition out inline at
// the caret. It keeps the text as its bytes (a PaneText), so a pane holds a file of
// any size in little more memory than the file itself; what the user does reaches
// the text through the controllers.

#include "ui/text_field/caret_blink.hpp"
#include "ui/text_field/pane_glyphs.hpp"
#include "ui/text_field/pane_layout.hpp"
#include "ui/text_field/text_view.hpp"

#include "core/editing/pane_text.hpp"

#include <QAbstractScrollArea>

#include <string>
#include <utility>

namespace vexlora::ui {

class PaneView : public QAbstractScrollArea, public TextView {
    Q_OBJECT
  public:
    explicit PaneView(QWidget* parent);

    [[nodiscard]] const PaneText& text() const { return text_; }
    [[nodiscard]] PaneLayout layout() const;
    [[nodiscard]] int firstVisibleLine() const;
    void scrollToLine(int line);
    // Where the byte at pos is drawn, and the position nearest to a point, in the
    // pane's coordinates.
    [[nodiscard]] QRect characterRect(std::size_t pos) const override;
    [[nodiscard]] std::size_t positionAtPoint(QPoint point) const { return positionAt(point); }

    [[nodiscard]] QWidget& widget() override { return *this; }
    [[nodiscard]] PaneText& editable() override { return text_; }
    [[nodiscard]] const PaneText& shown() const override { return text_; }
    [[nodiscard]] const TextCodec& codec() const override;
    [[nodiscard]] std::size_t positionAt(QPoint point) const override;
    [[nodiscard]] bool showsPoint(QPoint point) const override;
    [[nodiscard]] QRect caretRect() const override;
    [[nodiscard]] std::size_t pageLines() const override;
    void scrollPage(bool down) override;
    void caretMoved() override;
    void userEdited(std::size_t linesBefore) override;
    void setPreedit(Preedit preedit) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // The pane's own signal that the user changed the text.
    virtual void notifyEdited() = 0;

    // After the program replaced the text whole: everything is drawn anew.
    void textReplaced();
    // After the program changed the lines first..last; those below moved along when
    // the count of lines changed.
    void linesReplaced(std::size_t first, std::size_t last, bool countChanged);
    // Tells assistive tools that the text changed.
    void announceReplacement();
    // Repaints the rows the selection or the caret left and the ones they reached.
    void updateSelection();
    // Notes the columns of lines first..last, where they are wider than any known.
    void measureLines(std::size_t first, std::size_t last);
    // Forgets the widths known, which a change may have narrowed: the text counts
    // as wide as its longest line's bytes until its lines are measured, and the
    // lines in view are.
    void measureAnew();

    PaneText text_;

  private:
    // Repaints the rows of lines first..last, as far as they are in view.
    void updateLines(std::size_t first, std::size_t last);
    void updateScrollBars();
    void ensureCaretVisible();
    void measureLinesInView();
    // The column at which the byte at pos is drawn: after the composition on its line.
    [[nodiscard]] std::size_t displayColumn(std::size_t pos) const;
    [[nodiscard]] bool composing() const { return !preedit_.text.isEmpty(); }
    void drawLine(QPainter& painter, std::size_t line, int top, const LineColours& colours,
                  std::string& scratch) const;
    // The bytes from..end, `from` standing at `fromColumn`, as far as they show.
    void drawPiece(QPainter& painter, std::size_t from, std::size_t fromColumn, std::size_t end,
                   int top, const LineColours& colours, std::string& scratch) const;
    void drawPreedit(QPainter& painter, std::size_t column, int top,
                     const LineColours& colours) const;

    PaneGlyphs glyphs_;
    // The most columns a line of the text is known to take, for the horizontal scroll
    // bar. A line takes at least as many columns as it has bytes (a TAB takes up to
    // eight): a line not measured yet, or too long to measure, counts its bytes.
    std::size_t widest_ = 0;
    CaretBlink blink_;
    // The lines from the selection's start to its end when they were last painted.
    std::pair<std::size_t, std::size_t> shownSelection_{0, 0};
    Preedit preedit_;
};

} // namespace vexlora::ui
