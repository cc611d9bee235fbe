#pragma once
// Typing any text into a widget, one character at a time as a keyboard would
// deliver it (QTest's key clicks know only Latin-1 keys).

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace vexlora::ui::test {

inline void typeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length - 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace vexlora::ui::test
