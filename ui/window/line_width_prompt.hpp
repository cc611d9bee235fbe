#pragma once
// The one-field prompt of the split command.

#include "core/ansi/ansi.hpp"

#include <QDialog>

class QLineEdit;

namespace vexlora::ui {

class LineWidthPrompt : public QDialog {
    Q_OBJECT
  public:
    explicit LineWidthPrompt(QWidget* parent);

    // Runs the prompt: the field's text for OK or Enter, empty for Escape or the close box.
    [[nodiscard]] AnsiText ask();

    // Showing a dialog focuses the field as Tab would, selecting the preset:
    // the caret goes back after it.
    void setVisible(bool visible) override;

  private:
    QLineEdit* field_;
};

} // namespace vexlora::ui
