#pragma once
// A multi-line pane holding Windows-1251 text. It keeps the text as its bytes (a
// PaneText) and draws only the lines in view, so a pane holds a file of any size in
// little more memory than the file itself.

#include "ui/text_field/pane_glyphs.hpp"

#include "core/ansi/ansi.hpp"
#include "core/editing/pane_text.hpp"

#include <QAbstractScrollArea>
#include <QElapsedTimer>

#include <optional>
#include <string_view>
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
    // The program's side. Each replaces the text, as far as the user is concerned,
    // raises no notification and leaves no selection, the caret at the start, as
    // setting an edit field's text does; all but setBytes keep the first visible line.
    // Each throws (std::bad_alloc, std::length_error) and changes nothing when the
    // text cannot be held.
    void setBytes(AnsiText bytes);
    // The pane holds exactly `bytes`: only the lines between what the old and the new
    // text have in common at their ends are indexed and drawn anew.
    void showBytes(AnsiText bytes);
    // A text made ready beforehand, taken over, which cannot fail.
    void take(PaneText&& text, bool keepPlace);
    // The `removed` bytes at pos become `inserted`.
    void replaceBytes(std::size_t pos, std::size_t removed, std::string_view inserted);
    // The text from `from` on rewritten in place, as PaneText::rewriteTail does: room
    // made first, which may fail, then the rewrite, which should not (a rewrite that
    // does all the same leaves the pane empty, and throws).
    void makeRoom(std::size_t from, std::size_t size, std::size_t breaks) {
        text_.makeRoom(from, size, breaks);
    }
    template <typename Rewrite>
    void rewriteTail(std::size_t from, std::size_t wrapWidth, Rewrite&& rewrite) {
        const Place place = placeShown();
        try {
            text_.rewriteTail(from, wrapWidth, rewrite);
        } catch (...) {
            programChanged(place, 0, kToTheBottom);
            throw;
        }
        programChanged(place, text_.lineOf(from), kToTheBottom);
    }
    // What a refresh that changes no byte still does: the selection goes, the caret
    // to the start, the first visible line stays.
    void showAgain() { programChanged(placeShown(), 0, 0); }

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
    // Takes back the user's last edit alone (a keystroke of a run of typing), when the
    // program cannot follow it; raises no notification.
    void takeBackEdit();

  signals:
    // The user changed the text: typing, cut, paste, undo, redo. Once per edit, with
    // what the edit changed.
    void edited(const vexlora::PaneText::Change& change);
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
    static constexpr std::size_t kToTheBottom = static_cast<std::size_t>(-1);
    // The first visible line and the horizontal scroll, which a new text keeps.
    struct Place {
        int line = 0;
        int column = 0;
    };
    [[nodiscard]] Place placeShown() const;
    // After the program changed the lines first..last (kToTheBottom: all after first
    // moved): no selection, the caret at the start, `place` shown as far as the text reaches.
    void programChanged(Place place, std::size_t first, std::size_t last);
    // Runs one edit of the user's; notifies when it changed the text, and reports
    // a lack of memory, the text then unchanged.
    template <typename Edit> void userEdit(Edit&& edit);
    void pasteFrom(bool primarySelection);
    // After the caret or the selection moved: keep the caret in view and lit.
    void caretMoved();
    // Shows the caret and starts its blinking anew.
    void lightCaret();
    void offerPrimarySelection();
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
