/*
 * Turns mouse events on a text view into caret moves, selections and primary-selection pastes.
 * Points are first brought into the view's coordinates; a left press then starts a selection that
 * moves extend and the release ends. While the pointer is beyond the text's edge a timer goes on
 * extending from the last point seen. Every change made to the text's caret or selection is
 * followed by caretMoved(), so that the view can follow it. A double click leaves its time and
 * place behind, by which the next press is judged.
 */
#include "ui/text_field/mouse_controller.hpp"

#include "ui/text_field/clipboard_controller.hpp"
#include "ui/text_field/text_view.hpp"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

namespace vexlora::ui {
namespace {

constexpr int kDragScrollMs = 50;

} // namespace

MouseController::MouseController(TextView& view, ClipboardController& clipboard,
                                 PrimarySelection& primary)
    : view_(view), clipboard_(clipboard), primary_(primary) {
    dragScroll_.setInterval(kDragScrollMs);
    // A pointer held still sends no moves, so each tick looks up the same point again: once
    // caretMoved() has scrolled the text, that point lies over a later or earlier position.
    QObject::connect(&dragScroll_, &QTimer::timeout, &view_.widget(), [this] {
        view_.editable().setCaret(view_.positionAt(dragPoint_), true);
        view_.caretMoved();
    });
}

// Qt reports the third click as an ordinary press. The validity test comes first because elapsed()
// means nothing on a timer that was not started.
bool MouseController::isThirdClick(QPoint at) const {
    const QStyleHints* hints = QGuiApplication::styleHints();
    return doubleClicked_.isValid() &&
           doubleClicked_.elapsed() < hints->mouseDoubleClickInterval() &&
           (at - doubleClickPoint_).manhattanLength() < hints->startDragDistance();
}

void MouseController::selectLine(std::size_t at) {
    PaneText& text = view_.editable();
    if (view_.pageLines() == 0) {
        text.selectAll();
    } else {
        // A line with its break.
        const std::size_t line = text.lineOf(at);
        // The last line has no following line start to end at, so it ends at the text's size.
        const bool last = line + 1 == text.lineCount();
        text.select(text.lineStart(line), last ? text.size() : text.lineStart(line + 1));
    }
}

void MouseController::handle(const QMouseEvent& event, QPoint offset) {
    const QPoint at = event.position().toPoint() + offset;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        press(event, at);
        break;
    case QEvent::MouseMove:
        move(event, at);
        break;
    case QEvent::MouseButtonRelease:
        release(event);
        break;
    case QEvent::MouseButtonDblClick:
        doubleClick(event, at);
        break;
    default:
        break;
    }
}

void MouseController::press(const QMouseEvent& event, QPoint point) {
    const std::size_t at = view_.positionAt(point);
    // Asked before the time is dropped on the next line; dropping it on every press lets one
    // double click lead to one third click at most.
    const bool thirdClick = isThirdClick(point);
    doubleClicked_.invalidate();
    PaneText& text = view_.editable();
    if (event.button() == Qt::LeftButton && thirdClick) {
        selectLine(at);
        view_.caretMoved();
        primary_.offer();
    } else if (event.button() == Qt::LeftButton) {
        text.setCaret(at, event.modifiers() & Qt::ShiftModifier);
        // Set only here, so a drag that follows a double or third click leaves the word or line
        // selected as it is.
        selecting_ = true;
        view_.caretMoved();
    } else if (event.button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
        // Pasting the X11 primary selection where the middle button was pressed.
        text.setCaret(at, false);
        clipboard_.paste(QClipboard::Selection);
        view_.caretMoved();
    }
}

void MouseController::move(const QMouseEvent& event, QPoint at) {
    if (!selecting_ || !(event.buttons() & Qt::LeftButton))
        return;
    dragPoint_ = at;
    view_.editable().setCaret(view_.positionAt(dragPoint_), true);
    view_.caretMoved();
    // Beyond the text's edge, the selection goes on growing as the text scrolls.
    if (view_.showsPoint(dragPoint_))
        dragScroll_.stop();
    else if (!dragScroll_.isActive())
        dragScroll_.start();
}

void MouseController::release(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || !selecting_)
        return;
    selecting_ = false;
    dragScroll_.stop();
    // Offered once, when the drag is over, not at every move.
    primary_.offer();
}

void MouseController::doubleClick(const QMouseEvent& event, QPoint at) {
    if (event.button() != Qt::LeftButton)
        return;
    view_.editable().selectWordAt(view_.positionAt(at));
    view_.caretMoved();
    primary_.offer();
    doubleClicked_.start();
    doubleClickPoint_ = at;
}

} // namespace vexlora::ui
