#include "font_list_reading.hpp"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace vexlora::ui {

FontListReading::FontListReading() {
    try {
        reader_ = std::thread([] { FcInit(); });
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
