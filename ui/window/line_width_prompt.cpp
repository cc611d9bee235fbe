/*
 * Builds a modal prompt of fixed size with one preset field, and returns the field's text as ANSI
 * bytes. ask() runs it through exec(), which shows the dialog by way of setVisible(), so the caret
 * is put right at each showing.
 */
#include "ui/window/line_width_prompt.hpp"

#include "ui/text_field/ansi_qstring.hpp"
#include "ui/window/fixed_size_hints.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace vexlora::ui {

LineWidthPrompt::LineWidthPrompt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LineWidthPrompt"));
    setWindowTitle(QStringLiteral("Введите длину текста"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(300, 130);
    offerNoResizing(*this);

    auto* label = new QLabel(QStringLiteral("длина строки"), this);
    label->setGeometry(10, 10, 280, 20);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("LineWidthField"));
    field_->setGeometry(10, 40, 280, 22);
    field_->setText(QStringLiteral("0032"));
    field_->setCursorPosition(static_cast<int>(field_->text().size()));

    // Without focus the button cannot take Tab away from the field.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("LineWidthOk"));
    ok->setGeometry(110, 80, 80, 26);
    // As the default button, OK is clicked by Enter in the field although it never has the focus.
    ok->setDefault(true);
    ok->setFocusPolicy(Qt::NoFocus);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Centred by the client size: on a 1920x1080 screen at the origin, x is (1920 - 300) / 2 = 810
    // and y is 475.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void LineWidthPrompt::setVisible(bool visible) {
    // Must come first: the selection it makes is undone below.
    QDialog::setVisible(visible);
    if (visible) {
        field_->deselect();
        field_->end(false);
    }
}

AnsiText LineWidthPrompt::ask() {
    field_->setFocus();
    if (exec() != QDialog::Accepted)
        return {};
    return fromCellString(field_->text());
}

} // namespace vexlora::ui
