#pragma once
// What assistive tools see of the texts: each pane and field an editable text
// with its caret and selection, read from its bytes a piece at a time. Offsets
// are bytes, each shown as its character, so a CR LF pair counts as two, as the
// caret's byte does.

#include "core/ansi/ansi.hpp"
#include "core/editing/pane_text.hpp"

#include <QAccessibleInterface>

#include <cstddef>
#include <string_view>
#include <utility>

namespace vexlora::ui {

struct TextCodec;

// The interface of a pane or a field, nothing for any other object.
[[nodiscard]] QAccessibleInterface* textAccessibleOf(QObject* object);

// The text interfaces of a text of bytes; what the text is and how it changes is
// the subclass's to say.
class AccessibleBytes : public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
  public:
    [[nodiscard]] int characterCount() const override;
    [[nodiscard]] QString text(int startOffset, int endOffset) const override;
    [[nodiscard]] QString textAtOffset(int at, QAccessible::TextBoundaryType boundary,
                                       int* startOffset, int* endOffset) const override;
    [[nodiscard]] QString textBeforeOffset(int at, QAccessible::TextBoundaryType boundary,
                                           int* startOffset, int* endOffset) const override;
    [[nodiscard]] QString textAfterOffset(int at, QAccessible::TextBoundaryType boundary,
                                          int* startOffset, int* endOffset) const override;
    [[nodiscard]] QString attributes(int at, int* startOffset, int* endOffset) const override;

    [[nodiscard]] int cursorPosition() const override;
    void setCursorPosition(int position) override;
    [[nodiscard]] int selectionCount() const override;
    void selection(int index, int* startOffset, int* endOffset) const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int index) override;
    void setSelection(int index, int startOffset, int endOffset) override;

    [[nodiscard]] QRect characterRect(int at) const override;
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    // As the user's own edits.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int at, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

  protected:
    // The whole text as the value, up to a size; beyond it, the caret's line.
    [[nodiscard]] QString value() const;
    [[nodiscard]] static int offset(std::size_t pos);

    [[nodiscard]] virtual std::size_t byteCount() const = 0;
    [[nodiscard]] virtual AnsiText bytesIn(std::size_t from, std::size_t to) const = 0;
    [[nodiscard]] virtual const TextCodec& codec() const = 0;
    [[nodiscard]] virtual std::pair<std::size_t, std::size_t> wordAt(std::size_t pos) const = 0;
    // The line at pos with its break.
    [[nodiscard]] virtual std::pair<std::size_t, std::size_t> lineAt(std::size_t pos) const = 0;
    [[nodiscard]] virtual std::size_t caret() const = 0;
    [[nodiscard]] virtual std::size_t anchor() const = 0;
    virtual void select(std::size_t anchor, std::size_t caret) = 0;
    // Puts `text` in place of from..to.
    virtual void replace(std::size_t from, std::size_t to, const QString& text) = 0;
    // In screen coordinates.
    [[nodiscard]] virtual QRect byteRect(std::size_t pos) const = 0;
    [[nodiscard]] virtual std::size_t byteAt(QPoint global) const = 0;

  private:
    [[nodiscard]] std::size_t position(int at) const;
    [[nodiscard]] std::pair<std::size_t, std::size_t>
    unitAt(std::size_t pos, QAccessible::TextBoundaryType boundary) const;
};

// For the views: the caret moved, the user edited (as the text's lastChange() says),
// the program replaced the text.
void announceCaret(QObject* view, std::size_t caret);
void announceEdit(QObject* view, const PaneText& text, const TextCodec& codec);
void announceTextReplaced(QObject* view);

} // namespace vexlora::ui
