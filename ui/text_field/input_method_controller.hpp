#pragma once
// An input method's side of a text. It sees the caret's line (around the caret,
// in a very long one) as text whose offsets are the line's bytes, may replace a
// range of it with what it commits, move the caret or select, and composes at
// the caret, which the view lays out inline.

#include <QVariant>

class QInputMethodEvent;

namespace vexlora::ui {

class EditRunner;
class TextView;

class InputMethodController {
  public:
    InputMethodController(TextView& view, EditRunner& edits) : view_(view), edits_(edits) {}

    void event(const QInputMethodEvent& event);
    // An invalid value for queries that are not the text's own.
    [[nodiscard]] QVariant query(Qt::InputMethodQuery query) const;

  private:
    // The bytes the input method sees: the caret's line, or the one line of a
    // one-line text, as far as it reaches around the caret.
    [[nodiscard]] std::pair<std::size_t, std::size_t> surrounding() const;
    void commit(const QInputMethodEvent& event);

    TextView& view_;
    EditRunner& edits_;
};

} // namespace vexlora::ui
