#pragma once
// Fontconfig reads its configuration and the list of the system's fonts the first
// time a font is asked for: some 8 ms, a tenth of the window's start. Made before
// the application object, this reads them on a thread of its own while Qt connects
// to the display, so that the window's first font finds them read.

#include <thread>

namespace vexlora::ui {

class FontListReading {
  public:
    // Leaves the reading to Qt, at the first font, when the system refuses a thread
    // or when Qt is going to change the environment while it connects.
    FontListReading();
    ~FontListReading();
    FontListReading(const FontListReading&) = delete;
    FontListReading& operator=(const FontListReading&) = delete;

    // Waits until the list is read. Called before the first font is asked for:
    // Qt would otherwise read it all a second time alongside.
    void wait();
    [[nodiscard]] bool reading() const { return reader_.joinable(); }

  private:
    std::thread reader_;
};

} // namespace vexlora::ui
