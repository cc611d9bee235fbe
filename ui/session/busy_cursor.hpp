#pragma once
// The busy cursor over the program's windows while a long piece of work runs.

#include <cstddef>

namespace vexlora::ui {

// Work on this many bytes of text or more takes some 100 ms and more.
inline constexpr std::size_t kLongWork = std::size_t{48} << 20;
// Moving bytes already made, as the re-cut of a wrapped tail does, runs some four times
// as fast as making them: this many of them take as long.
inline constexpr std::size_t kLongMove = 4 * kLongWork;

// Shows the busy cursor while it lives, where its work is long: `bytes` of text from
// kLongWork on. The cursor reaches the display at once, while the work holds the loop.
class BusyCursor {
  public:
    explicit BusyCursor(std::size_t bytes);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // The work turned out to reach `bytes` as well (an output whose size the first
    // steps told): the cursor shows from now on where that is long, from `longFrom` on.
    void cover(std::size_t bytes, std::size_t longFrom = kLongWork);
    [[nodiscard]] bool shown() const { return shown_; }

  private:
    bool shown_ = false;
};

} // namespace vexlora::ui
