#pragma once
// A multi-line pane holding Windows-1251 text. It keeps the text as its bytes (a
// PaneText) and draws only the lines in view, so a pane holds a file of any size in
// little more memory than the file itself.

#include "ui/text_field/pane_glyphs.hpp"

#include "core/ansi/ansi.hpp"
#include "core/editing/pane_text.hpp"
#include "core/memory/text_memory.hpp"

#include <QAbstractScrollArea>
#include <QElapsedTimer>

#include <optional>
#include <utility>

class QTimer;

namespace vexlora::ui {

class TextPane : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit TextPane(QWidget* parent);

    [[nodiscard]] const PaneText& text() const { return text_; }
    // The whole text, copied.
    [[nodiscard]] AnsiText bytes() const { return text_.text(); }
    // Replaces the whole text, the caret at its start; raises no notification.
    // Throws (std::bad_alloc, std::length_error) and changes nothing when the
    // text cannot be held.
    void setBytes(AnsiText bytes);
    // Makes the pane hold exactly `bytes` with the same first visible line, and
    // the caret where it was as far as the text reaches; raises no notification and
    // changes nothing when the text is the same. Throws as setBytes does. Returns
    // memory no longer needed (the old text's, or that of `bytes` when they were
    // the same), emptied, for the next text to be made in.
    [[nodiscard]] TextMemory showBytes(TextMemory bytes);
    // Takes over a text made ready beforehand, as setBytes does or, with
    // `keepPlace`, as showBytes does; raises no notification.
    void take(PaneText&& text, bool keepPlace) noexcept;

    [[nodiscard]] int firstVisibleLine() const;
    void scrollToLine(int line);

    // The byte right of the caret (the start of the selection), nothing at the end.
    [[nodiscard]] std::optional<unsigned char> byteAtCaret() const;
    void setCaret(std::size_t pos, bool extend = false);
    void select(std::size_t anchor, std::size_t caret);
    // Where the byte at pos is drawn, in the pane's coordinates.
    [[nodiscard]] QRect characterRect(std::size_t pos) const;
    // The position nearest to a point in the pane's coordinates.
    [[nodiscard]] std::size_t positionAtPoint(QPoint point) const;
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  public slots:
    // The edit requests, as the window's menu and the context menu send them.
    void cut();
    void copy() const;
    void paste();
    // Puts text in place of the selection as a paste does.
    void insertText(const QString& text);
    void deleteSelection();
    void selectAll();
    void undo();
    void redo();
    // Takes back the last edit, when the program cannot follow it; raises no notification.
    void takeBackEdit();

  signals:
    // The user changed the text: typing, cut, paste, undo, redo. Once per edit.
    void edited();
    // A user's edit needed more memory than there is; the text is as it was.
    void outOfMemory();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // Runs one edit of the user's; notifies when it changed the text, and reports
    // a lack of memory, the text then unchanged.
    template <typename Edit> void userEdit(Edit&& edit);
    void pasteFrom(bool primarySelection);
    // After the caret or the selection moved: keep the caret in view and lit.
    void caretMoved();
    // Shows the caret and starts its blinking anew.
    void lightCaret();
    void offerPrimarySelection();
    // After the program set a new text.
    void textReplaced();
    // Tells assistive tools that the text changed.
    void announceChange();
    // Repaints the rows of lines first..last, as far as they are in view.
    void updateLines(std::size_t first, std::size_t last);
    // Repaints the rows the selection or the caret left and the ones they reached.
    void updateSelection();

    [[nodiscard]] int visibleLines() const;
    [[nodiscard]] qreal columnX(std::size_t column) const;
    [[nodiscard]] std::size_t positionAt(QPoint viewportPoint) const;
    [[nodiscard]] QRect caretRect() const;
    void updateScrollBars();
    void ensureCaretVisible();
    void noteLineWidth(std::size_t line);

    PaneText text_;
    PaneGlyphs glyphs_;
    // Columns of the widest line seen, for the horizontal scroll bar.
    std::size_t widest_ = 0;
    QTimer* blink_ = nullptr;
    bool caretLit_ = true;
    // The lines from the selection's start to its end when they were last painted.
    std::pair<std::size_t, std::size_t> shownSelection_{0, 0};
    QTimer* dragScroll_ = nullptr;
    QPoint dragPoint_;
    bool selecting_ = false;
    // When and where the last double click was, for a third click to select the line.
    QElapsedTimer doubleClicked_;
    QPoint doubleClickPoint_;
    QString preedit_;
};

} // namespace vexlora::ui
