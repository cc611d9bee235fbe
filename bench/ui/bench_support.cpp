/*
 * Supplies the bench's measurements and its input data. Elapsed times come from a steady clock and
 * memory figures from /proc/self/status, so each process can read only its own. The timing loop
 * lets the event loop paint before and after each action and reduces the runs to a median. The
 * text generators use fixed seeds or patterns, so runs can be compared.
 */
#include "bench_support.hpp"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace vexlora::ui::bench {
namespace {

// A field of /proc/self/status in KiB.
[[nodiscard]] long statusKiB(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string field;
    long kib = 0;
    // Reads word by word, so `name` must include the colon, as in "VmRSS:". A field that is absent
    // leaves the result 0.
    while (status >> field)
        if (field == name && status >> kib)
            break;
    return kib;
}

} // namespace

long long nowNs() {
    // A child prints this value and its parent subtracts its own reading, which works because the
    // steady clock on Linux is shared by all processes.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Needs at least one value. With an even count this is the upper of the middle two: of 4
    // values, the third smallest.
    return values[values.size() / 2];
}

long peakKiB() {
    return statusKiB("VmHWM:");
}

long residentKiB() {
    return statusKiB("VmRSS:");
}

void verdict(const char* figure, double value, const char* unit, double goal) {
    std::printf("%-58s %9.1f %-4s goal %6.4g %s: %s\n", figure, value, unit, goal, unit,
                value <= goal ? "met" : "MISSED");
    std::fflush(stdout);
}

void figure(const char* figure, double value, const char* unit) {
    std::printf("%-58s %9.1f %s\n", figure, value, unit);
    std::fflush(stdout);
}

AnsiText prose(std::size_t size) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(40, 100);
    std::uniform_int_distribution<int> byte(0, 95 + 64 - 1);
    AnsiText text;
    text.reserve(size + 128);
    while (text.size() < size) {
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            const int b = byte(random);
            // 0 to 94 become the bytes 32 to 126, and 95 to 158 become 0xC0 to 0xFF.
            text += static_cast<char>(b < 95 ? 32 + b : 0xC0 + (b - 95));
        }
        text += "\r\n";
    }
    // The last line can overshoot by up to 101 bytes, which the reserve covers; the cut may fall
    // inside a line.
    text.resize(size);
    return text;
}

AnsiText shortLines(std::size_t lines) {
    AnsiText text;
    text.reserve(lines * 4);
    for (std::size_t i = 0; i < lines; ++i)
        text.append(i % 2 ? "ab\r\n" : "cd\r\n");
    return text;
}

void writeRandomBytes(const QString& path, std::size_t size) {
    std::ofstream file(path.toStdString(), std::ios::binary);
    // Must not be zero, or the shifts and XORs below would yield zeros forever.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    std::vector<std::uint64_t> block(1 << 17);
    for (std::size_t written = 0; written < size; written += block.size() * 8) {
        for (std::uint64_t& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        // Blocks are 1 MiB; the last one is cut to what remains of `size`.
        file.write(reinterpret_cast<const char*>(block.data()),
                   static_cast<std::streamsize>(std::min(size - written, block.size() * 8)));
    }
}

void writeFile(const QString& path, const AnsiText& text, int times) {
    {
        // The scope closes the stream, handing its buffer to the system before the fsync below.
        std::ofstream file(path.toStdString(), std::ios::binary);
        for (int i = 0; i < times; ++i)
            file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // On the disk before anything is timed, whose write-back would slow it down.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void CountingDialogs::showMessage(const QString& title, const QString& text) {
    std::fprintf(stderr, "message: %s / %s\n", qPrintable(title), qPrintable(text));
    ++messages;
}

void paintPending() {
    QApplication::processEvents();
}

double timeMs(int runs, const std::function<void()>& prepare, const std::function<void()>& action) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        // Paints what `prepare` caused before the clock starts, so that it isn't charged to
        // `action`.
        paintPending();
        const auto start = Clock::now();
        action();
        paintPending();
        times.push_back(msSince(start));
    }
    return median(times);
}

} // namespace vexlora::ui::bench
