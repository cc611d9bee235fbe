/*
 * Sees key events ahead of the window's widgets and takes out those that move the focus, reach the
 * menu bar or end the program. A key press is tried in a fixed order: menu bar keys, then Tab,
 * then Escape; other keys go on to the widget. Escape sets a latch and emits a signal, and the
 * next pass of the loop takes the latch.
 */
#include "ui/loop/keyboard_filter.hpp"

#include "ui/window/main_window.hpp"
#include "ui/window/menu_bar.hpp"

#include <QKeyEvent>
#include <QShortcut>

#include <algorithm>

namespace vexlora::ui {

KeyboardFilter::KeyboardFilter(MainWindow& window) : QObject(&window), window_(window) {
    auto* selectAll = new QShortcut(QKeySequence::SelectAll, &window);
    selectAll->setContext(Qt::WindowShortcut);
    connect(selectAll, &QShortcut::activated, &window,
            [&window] { emit window.raised(Event::commandOf(CommandId::SelectAll)); });
}

bool KeyboardFilter::takeEscape() {
    // Reads and clears in one step, so a press counts for one pass only.
    return std::exchange(escapeLatched_, false);
}

bool KeyboardFilter::isInWindow(const QObject* watched) const {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // A dialog is its own top-level window, so keys pressed in it pass by untouched; objects that
    // are not widgets fail the cast.
    return widget != nullptr && widget->window() == &window_;
}

void KeyboardFilter::moveFocus(bool forward) {
    const std::vector<int> order = window_.controlsInOrder();
    const auto count = static_cast<int>(order.size());
    const auto at = std::find(order.begin(), order.end(), window_.focusedControl());
    // With the focus on none of the listed controls, Tab starts at the first and Shift+Tab at the
    // last.
    int next = forward ? 0 : count - 1;
    if (at != order.end()) {
        const auto index = static_cast<int>(at - order.begin());
        // Going back adds count - 1 to keep the remainder from turning negative: of 5 controls,
        // index 0 goes to (0 + 4) % 5 = 4.
        next = (index + (forward ? 1 : count - 1)) % count;
    }
    window_.control(order[static_cast<std::size_t>(next)])
        ->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool KeyboardFilter::reachMenuBar(const QKeyEvent& key) {
    auto* bar = qobject_cast<MenuBar*>(window_.menuBar());
    if (bar == nullptr)
        return false;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        bar->toggleSelection();
        return true;
    }
    const bool alt = (modifiers & ~Qt::ShiftModifier) == Qt::AltModifier;
    return alt && key.text().size() == 1 && bar->openMenuStartingWith(key.text().front());
}

bool KeyboardFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    if (!isInWindow(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Refusing the override lets the window's Ctrl+A win over the field's own.
        if (key->matches(QKeySequence::SelectAll)) {
            event->ignore();
            // Filtering the event out keeps the field from accepting the override itself.
            return true;
        }
        return false;
    }
    if (reachMenuBar(*key))
        return true;
    // The selected menu bar moves by its own keys: Tab as Right, Escape leaving it.
    if (watched == window_.menuBar())
        return false;
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && modifiers == 0) {
        // Shift+Tab may come as Key_Backtab or as Key_Tab with Shift; both go backwards.
        const bool backwards =
            key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        moveFocus(!backwards);
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        // The latch comes before the signal, since the handler may run a pass at once and that
        // pass reads it.
        escapeLatched_ = true;
        emit escapePressed();
        return true;
    }
    return false;
}

} // namespace vexlora::ui
