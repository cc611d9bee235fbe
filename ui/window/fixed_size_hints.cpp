#include "ui/window/fixed_size_hints.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace vexlora::ui {
namespace {

// _MOTIF_WM_HINTS as Motif's MwmUtil.h lays it out: which of the next two
// fields are given, the functions, the decorations, an input mode and a status.
using MotifHints = std::array<std::uint32_t, 5>;
constexpr std::uint32_t kFunctionsGiven = 1U << 0;
constexpr std::uint32_t kDecorationsGiven = 1U << 1;
// In both fields bit 0 means "all but the ones listed".
constexpr std::uint32_t kAllBut = 1U << 0;
constexpr std::uint32_t kResizeFunction = 1U << 1;
constexpr std::uint32_t kMaximiseFunction = 1U << 4;
constexpr std::uint32_t kResizeHandles = 1U << 2;
constexpr std::uint32_t kMaximiseButton = 1U << 6;

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// `field` without `taken`; a field not given so far becomes all but `taken`.
void take(std::uint32_t& flags, std::uint32_t given, std::uint32_t& field, std::uint32_t taken) {
    if (!(flags & given)) {
        flags |= given;
        field = kAllBut;
    }
    field = (field & kAllBut) ? field | taken : field & ~taken;
}

void takeSizingAway(xcb_connection_t* connection, xcb_window_t window) {
    constexpr std::string_view name = "_MOTIF_WM_HINTS";
    const Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    if (atom == nullptr)
        return;
    MotifHints hints{};
    const Owned<xcb_get_property_reply_t> current(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, atom->atom, atom->atom, 0, hints.size()),
            nullptr),
        &std::free);
    if (current != nullptr && current->format == 32 &&
        xcb_get_property_value_length(current.get()) == sizeof(hints))
        std::memcpy(hints.data(), xcb_get_property_value(current.get()), sizeof(hints));
    take(hints[0], kFunctionsGiven, hints[1], kResizeFunction | kMaximiseFunction);
    take(hints[0], kDecorationsGiven, hints[2], kResizeHandles | kMaximiseButton);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, atom->atom, 32,
                        hints.size(), hints.data());
    xcb_flush(connection);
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
