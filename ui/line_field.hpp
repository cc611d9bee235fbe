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

    void setHighlighted(bool highlighted);
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }

  private:
    QPalette defaultPalette_;
    bool highlighted_ = false;
};

} // namespace vexlora::ui
