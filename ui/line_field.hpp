#pragma once
// A single-line field (a code cell or the substitution field) holding
// Windows-1251 text, read and written as bytes.

#include "core/ansi.hpp"

#include <QLineEdit>

namespace vexlora::ui {

class LineField : public QLineEdit {
    Q_OBJECT
  public:
    explicit LineField(QWidget* parent);

    [[nodiscard]] AnsiText bytes() const;
    // Raises no notification.
    void setBytes(std::string_view bytes);

    // The clipboard gets the text itself: control pictures become the control
    // characters they show, as a copy from a pane gives them. These hide the
    // line edit's own cut and copy, which would copy the pictures.
    void cut();
    void copy() const;

    void setHighlighted(bool highlighted);
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QPalette defaultPalette_;
    bool highlighted_ = false;
};

} // namespace vexlora::ui
