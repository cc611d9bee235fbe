#pragma once
// _MOTIF_WM_HINTS, the property from which X11 window managers learn what a
// window offers, as Motif's MwmUtil.h lays it out.

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>

namespace vexlora::ui::motif {

// Which of the next two fields are given, the functions, the decorations, an
// input mode and a status.
using Hints = std::array<std::uint32_t, 5>;

inline constexpr std::uint32_t kFunctionsGiven = 1U << 0;
inline constexpr std::uint32_t kDecorationsGiven = 1U << 1;
// In both fields bit 0 means "all but the ones listed".
inline constexpr std::uint32_t kAllBut = 1U << 0;

inline constexpr std::uint32_t kResize = 1U << 1;
inline constexpr std::uint32_t kMove = 1U << 2;
inline constexpr std::uint32_t kMinimise = 1U << 3;
inline constexpr std::uint32_t kMaximise = 1U << 4;
inline constexpr std::uint32_t kClose = 1U << 5;

inline constexpr std::uint32_t kResizeHandles = 1U << 2;
inline constexpr std::uint32_t kTitle = 1U << 3;
inline constexpr std::uint32_t kMaximiseButton = 1U << 6;

// The window's hints as the server holds them; none when it holds none.
[[nodiscard]] std::optional<Hints> readHints(xcb_connection_t* connection, xcb_window_t window);
void writeHints(xcb_connection_t* connection, xcb_window_t window, const Hints& hints);

} // namespace vexlora::ui::motif
