#pragma once
// A one-line field (the code cells' editor, the substitution field) holding
// Windows-1251 text as bytes. It has the panes' text, keys, clipboard, primary
// selection and input method, in the one-line form of the text; it looks as a
// frameless line edit with a one-pixel frame, control bytes shown as their
// pictures. Only the piece of the text around the caret is laid out, so an entry
// of any length is edited whole at the cost of a short one.

#include "ui/text_field/caret_blink.hpp"
#include "ui/text_field/field_piece.hpp"
#include "ui/text_field/text_controllers.hpp"
#include "ui/text_field/text_view.hpp"

#include "core/ansi/ansi.hpp"
#include "core/editing/pane_text.hpp"

#include <QFont>
#include <QWidget>

namespace vexlora::ui {

class LineField : public QWidget, public TextView {
    Q_OBJECT
  public:
    explicit LineField(QWidget* parent);

    // What a field keeps of `bytes`: all but NUL, which it cannot hold.
    [[nodiscard]] static AnsiText held(AnsiText bytes);

    [[nodiscard]] const PaneText& text() const { return text_; }
    [[nodiscard]] AnsiText bytes() const { return text_.text(); }
    // Replaces the whole text, the caret at its start, no history; raises no
    // notification. Throws (std::bad_alloc, std::length_error) and changes nothing
    // when the text cannot be held.
    void setBytes(AnsiText bytes) { (void)exchangeText(textOf(std::move(bytes))); }
    // A field's text of `bytes`, with no history. Throws as setBytes does.
    [[nodiscard]] static PaneText textOf(AnsiText bytes);
    // Shows `text` instead, with its history, the caret at its start, and gives back
    // the text it had; raises no notification.
    [[nodiscard]] PaneText exchangeText(PaneText text);
    // White on blue, the colours of the cell of the byte at the input caret.
    void setHighlighted(bool highlighted);
    // The font the text is drawn in: the field's own, narrowed for a short entry
    // that would not fit otherwise.
    [[nodiscard]] const QFont& shownFont() const { return shownFont_; }

    [[nodiscard]] QWidget& widget() override { return *this; }
    [[nodiscard]] PaneText& editable() override { return text_; }
    [[nodiscard]] const PaneText& shown() const override { return text_; }
    [[nodiscard]] const TextCodec& codec() const override;
    [[nodiscard]] TextControllers& controllers() override { return controllers_; }
    [[nodiscard]] std::size_t positionAt(QPoint point) const override;
    [[nodiscard]] bool showsPoint(QPoint point) const override;
    [[nodiscard]] QRect characterRect(std::size_t pos) const override;
    [[nodiscard]] QRect caretRect() const override;
    [[nodiscard]] std::size_t pageLines() const override { return 0; }
    void scrollPage(bool) override {}
    void caretMoved() override;
    void userEdited(std::size_t linesBefore) override;
    void setPreedit(Preedit preedit) override;
    void editFailedForMemory() override { emit outOfMemory(); }
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  public slots:
    // The edit requests of the window's menu.
    void cut();
    void copy() const;
    void paste();
    void selectAll();

  signals:
    // The user changed the text: typing, cut, paste, undo, redo. Once per edit.
    void edited();
    // A user's edit needed more memory than there is; the text is as it was.
    void outOfMemory();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // The text's room inside the frame, and the line it is drawn on.
    [[nodiscard]] QRect contentsRect() const;
    [[nodiscard]] QRect lineRect() const;
    // Where the piece's start is drawn.
    [[nodiscard]] QPointF origin() const;
    // Lays the piece out anew after the text, the caret, the composition, the font
    // or the size changed, and scrolls the caret into view as a line edit does.
    void layOut();
    void fitFont();

    PaneText text_;
    Preedit preedit_;
    QFont shownFont_;
    FieldPiece piece_;
    // Pixels of the piece scrolled out of view on the left.
    int scrolled_ = 0;
    bool highlighted_ = false;
    CaretBlink blink_;
    TextControllers controllers_;
};

} // namespace vexlora::ui
