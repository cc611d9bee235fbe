#include "ui/window/fixed_size_hints.hpp"

#include "ui/window/motif_hints.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace vexlora::ui {
namespace {

// `field` without `taken`; a field not given so far becomes all but `taken`.
void take(std::uint32_t& flags, std::uint32_t given, std::uint32_t& field, std::uint32_t taken) {
    if (!(flags & given)) {
        flags |= given;
        field = motif::kAllBut;
    }
    field = (field & motif::kAllBut) ? field | taken : field & ~taken;
}

void takeSizingAway(xcb_connection_t* connection, xcb_window_t window) {
    motif::Hints hints = motif::readHints(connection, window).value_or(motif::Hints{});
    take(hints[0], motif::kFunctionsGiven, hints[1], motif::kResize | motif::kMaximise);
    take(hints[0], motif::kDecorationsGiven, hints[2],
         motif::kResizeHandles | motif::kMaximiseButton);
    motif::writeHints(connection, window, hints);
}

// Qt writes its hints when it makes the native window, which a window's showing
// does before it maps the window: the show event comes in between.
class BeforeMapping : public QObject {
  public:
    explicit BeforeMapping(QWidget& window) : QObject(&window), window_(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::Show)
            return false;
        // The offscreen platform answers for X11 too, without a connection.
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 != nullptr && x11->connection() != nullptr)
            takeSizingAway(x11->connection(), static_cast<xcb_window_t>(window_.winId()));
        return false;
    }

  private:
    QWidget& window_;
};

} // namespace

void offerNoResizing(QWidget& window) {
    window.installEventFilter(new BeforeMapping(window));
}

} // namespace vexlora::ui
