/*
 * Reads and replaces a window's Motif hints over XCB. Both directions look the property's atom up
 * by name on each call and use it as the property's type too. When that lookup fails, a read gives
 * no hints and a write is dropped silently.
 */
#include "ui/window/motif_hints.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace vexlora::ui::motif {
namespace {

// XCB allocates replies with malloc, so free must release them, on the early returns too.
template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

std::optional<xcb_atom_t> hintsAtom(xcb_connection_t* connection) {
    constexpr std::string_view name = "_MOTIF_WM_HINTS";
    // With 0 for only_if_exists the server creates a name it doesn't know yet, so a null reply
    // means the request failed.
    const Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    if (atom == nullptr)
        return std::nullopt;
    return atom->atom;
}

} // namespace

std::optional<Hints> readHints(xcb_connection_t* connection, xcb_window_t window) {
    const std::optional<xcb_atom_t> atom = hintsAtom(connection);
    if (!atom)
        return std::nullopt;
    Hints hints{};
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, *atom, *atom, 0, hints.size()),
            nullptr),
        &std::free);
    // An absent property still yields a reply, with format 0. Requiring exactly 20 bytes, five
    // 32-bit words, keeps the copy below within the reply.
    if (reply == nullptr || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != sizeof(hints))
        return std::nullopt;
    std::memcpy(hints.data(), xcb_get_property_value(reply.get()), sizeof(hints));
    return hints;
}

void writeHints(xcb_connection_t* connection, xcb_window_t window, const Hints& hints) {
    const std::optional<xcb_atom_t> atom = hintsAtom(connection);
    if (!atom)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, *atom, *atom, 32, hints.size(),
                        hints.data());
    // XCB only queues the change; without the flush it could sit in the client's buffer.
    xcb_flush(connection);
}

} // namespace vexlora::ui::motif
