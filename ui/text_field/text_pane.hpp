#pragma once
// A multi-line pane holding Windows-1251 text: the view that draws it, the
// controllers that edit it, and the program's side, which sets and reads it.

#include "ui/text_field/pane_view.hpp"
#include "ui/text_field/text_controllers.hpp"

#include "core/ansi/ansi.hpp"
#include "core/editing/pane_text.hpp"
#include "core/memory/text_memory.hpp"

#include <optional>
#include <string_view>

namespace vexlora::ui {

class TextPane : public PaneView {
    Q_OBJECT
  public:
    explicit TextPane(QWidget* parent);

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
    void showBytes(TextMemory bytes);
    // A text made ready beforehand, taken over. Cannot fail: the text is taken
    // whatever becomes of the repainting.
    void take(PaneText&& text, bool keepPlace) noexcept;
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
        controllers_.textWillChange();
        const Place place = placeShown();
        try {
            text_.rewriteTail(from, wrapWidth, rewrite);
        } catch (...) {
            shownAnew(place, 0, kAllBelow, true);
            throw;
        }
        shownAnew(place, text_.lineOf(from), kAllBelow, true);
    }
    // What a refresh that changes no byte still does: the selection goes, the caret
    // to the start, the first visible line stays.
    void showAgain();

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
    bool viewportEvent(QEvent* event) override;
    void notifyEdited() override { emit edited(text_.lastChange()); }
    void editFailedForMemory() override { emit outOfMemory(); }

  private:
    static constexpr std::size_t kAllBelow = static_cast<std::size_t>(-1);
    // The first visible line and the horizontal scroll, which a new text keeps.
    struct Place {
        int line = 0;
        int column = 0;
    };
    [[nodiscard]] Place placeShown() const;
    // After the program changed the lines first..last (kAllBelow: every line from
    // `first` on): no selection, the caret at the start, `place` shown as far as the
    // text reaches.
    void shownAnew(Place place, std::size_t first, std::size_t last, bool countChanged);

    TextControllers controllers_;
};

} // namespace vexlora::ui
