#include "ui/window/font_list_reading.hpp"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <system_error>

#include <locale.h>

namespace vexlora::ui {
namespace {

// Qt takes a launcher's startup id out of the environment while it connects to
// the display, and a reading of the environment alongside that removal can miss
// a variable; fontconfig reads several (HOME, XDG_CONFIG_HOME, FONTCONFIG_FILE).
[[nodiscard]] bool environmentStaysAsItIs() {
    return std::getenv("DESKTOP_STARTUP_ID") == nullptr &&
           std::getenv("XDG_ACTIVATION_TOKEN") == nullptr;
}

void readFontList() {
    // The application object sets the process's locale meanwhile: this thread
    // parses the configuration in a locale of its own, the C locale its files use.
    const locale_t own = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (own != locale_t{})
        uselocale(own);
    FcInit();
    if (own != locale_t{}) {
        uselocale(LC_GLOBAL_LOCALE);
        freelocale(own);
    }
}

} // namespace

FontListReading::FontListReading() {
    if (!environmentStaysAsItIs())
        return;
    try {
        reader_ = std::thread(readFontList);
    } catch (const std::system_error&) {
        // Qt reads the list itself at the first font.
    }
}

FontListReading::~FontListReading() {
    wait();
}

void FontListReading::wait() {
    if (reader_.joinable())
        reader_.join();
}

} // namespace vexlora::ui
