#pragma once
// What the window bench's figures and its child processes share: the program as a
// test drives it, the texts it is given, clocks and memory readings.

#include "ui/loop/event_loop.hpp"
#include "ui/text_field/text_pane.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/main_window.hpp"

#include <QString>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexlora::ui::bench {

using Clock = std::chrono::steady_clock;

[[nodiscard]] long long nowNs();
[[nodiscard]] double msSince(Clock::time_point start);
[[nodiscard]] double median(std::vector<double> values);

// The process's peak and current resident memory in KiB (VmHWM and VmRSS: the
// peak the child reached itself, not what its parent held when it started it).
[[nodiscard]] long peakKiB();
[[nodiscard]] long residentKiB();

// Prints a figure, and against its goal whether the goal is met.
void verdict(const char* figure, double value, const char* unit, double goal);
void figure(const char* figure, double value, const char* unit);

// Lines of 40 to 100 printable bytes, Latin and Cyrillic, ended by CR LF.
[[nodiscard]] AnsiText prose(std::size_t size);
// Lines of two letters, ended by CR LF: four bytes a line.
[[nodiscard]] AnsiText shortLines(std::size_t lines);
// Bytes of every value, from a quick generator: writing a gigabyte must not take long.
void writeRandomBytes(const QString& path, std::size_t size);
// `text` written `times` times over.
void writeFile(const QString& path, const AnsiText& text, int times = 1);

// Messages are counted, not shown: a child must never wait for a click.
class CountingDialogs : public Dialogs {
  public:
    void showMessage(const QString& title, const QString& text) override;
    [[nodiscard]] std::string askSaveFileName() override { return {}; }
    [[nodiscard]] std::string askOpenFileName() override { return {}; }
    [[nodiscard]] AnsiText askLineWidth() override { return {}; }
    int messages = 0;
};

class ProgramUnderTest {
  public:
    ProgramUnderTest() : program_(window_, dialogs_) {}
    void start(const std::optional<std::string>& file) { program_.start(file); }
    MainWindow& window() { return window_; }
    Program& program() { return program_; }
    AppState& state() { return program_.state(); }
    TextPane* pane(const char* name) { return window_.findChild<TextPane*>(name); }
    [[nodiscard]] int messages() const { return dialogs_.messages; }

  private:
    MainWindow window_;
    CountingDialogs dialogs_;
    Program program_;
};

// Lets the window paint what is pending.
void paintPending();

// Milliseconds per run of `action` and the painting it causes, median of `runs`.
[[nodiscard]] double timeMs(int runs, const std::function<void()>& prepare,
                            const std::function<void()>& action);

} // namespace vexlora::ui::bench
