#pragma once
// A multi-line pane holding Windows-1251 text: the view that draws it, the
// controllers that edit it, and the program's side, which sets and reads it.

#include "ui/text_field/pane_view.hpp"
#include "ui/text_field/text_controllers.hpp"

#include "core/ansi/ansi.hpp"
#include "core/editing/pane_text.hpp"
#include "core/memory/text_memory.hpp"

#include <optional>

namespace vexlora::ui {

class TextPane : public PaneView {
    Q_OBJECT
  public:
    explicit TextPane(QWidget* parent);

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
    // `keepPlace`, as showBytes does; raises no notification. Cannot fail: the text
    // is taken whatever becomes of the repainting.
    void take(PaneText&& text, bool keepPlace) noexcept;

    // The byte right of the caret (the start of the selection), nothing at the end.
    [[nodiscard]] std::optional<unsigned char> byteAtCaret() const;
    void setCaret(std::size_t pos, bool extend = false);
    void select(std::size_t anchor, std::size_t caret);
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    [[nodiscard]] TextControllers& controllers() override { return controllers_; }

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
    // The user changed the text: typing, cut, paste, undo, redo. Once per edit, with
    // what the edit changed.
    void edited(const vexlora::PaneText::Change& change);
    // A user's edit needed more memory than there is; the text is as it was.
    void outOfMemory();

  protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void notifyEdited() override { emit edited(text_.lastChange()); }
    void editFailedForMemory() override { emit outOfMemory(); }

  private:
    TextControllers controllers_;
};

} // namespace vexlora::ui
