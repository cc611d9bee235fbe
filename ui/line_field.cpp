#include "line_field.hpp"

#include "ansi_qstring.hpp"

#include <limits>

namespace vexlora::ui {

LineField::LineField(QWidget* parent) : QLineEdit(parent), defaultPalette_(palette()) {
    // The default limit of 32767 characters would cut long entries.
    setMaxLength(std::numeric_limits<int>::max());
    setAcceptDrops(false);
}

AnsiText LineField::bytes() const {
    return fromCellString(text());
}

// textEdited, the only signal the program listens to, never fires for setText.
// A set text shows from its start, as a narrow cell would otherwise show its end.
void LineField::setBytes(std::string_view bytes) {
    setText(toCellString(bytes));
    setCursorPosition(0);
}

void LineField::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    if (!highlighted) {
        setPalette(defaultPalette_);
        return;
    }
    QPalette colours = defaultPalette_;
    colours.setColor(QPalette::Base, QColor(0, 0, 255));
    colours.setColor(QPalette::Text, QColor(255, 255, 255));
    setPalette(colours);
}

} // namespace vexlora::ui
