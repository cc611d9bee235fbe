// Medians for the window: keystroke to output, cell edit to output, loading a
// file, process start to first paint, and the peak resident memory with a
// 10 MB file loaded.
//
//   window_bench [--runs N]     every figure, on the platform QT_QPA_PLATFORM names
//   window_bench --odd-texts    large and odd texts: 50 MB of random bytes, one
//                               10 MB line, 10 MB of control bytes
// The start-up, memory and odd-text figures come from fresh child processes of
// this program (--first-paint, --load-peak, --odd), started the way the real
// program starts.

#include "core/heap_policy.hpp"
#include "ui/dialogs.hpp"
#include "ui/event_loop.hpp"
#include "ui/main_window.hpp"
#include "ui/refresh.hpp"
#include "ui/text_loading.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace vexlora;
using namespace vexlora::ui;

namespace {

using Clock = std::chrono::steady_clock;

[[nodiscard]] long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

[[nodiscard]] double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Lines of 40 to 100 printable bytes, Latin and Cyrillic, ended by CR LF.
[[nodiscard]] AnsiText sampleText(std::size_t size) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(40, 100);
    std::uniform_int_distribution<int> byte(0, 95 + 64 - 1);
    AnsiText text;
    text.reserve(size + 128);
    while (text.size() < size) {
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            const int b = byte(random);
            text += static_cast<char>(b < 95 ? 32 + b : 0xC0 + (b - 95));
        }
        text += "\r\n";
    }
    text.resize(size);
    return text;
}

// Lets the window paint what changed, as the next frame would.
void paintPending() {
    QApplication::processEvents();
}

// Runs the program's own start-up and loop; `onShown` runs after the first paint.
class ProgramUnderTest {
  public:
    ProgramUnderTest() : dialogs_(window_), program_(window_, dialogs_) {}
    void start(const std::optional<std::string>& file) { program_.start(file); }
    MainWindow& window() { return window_; }
    AppState& state() { return program_.state(); }

  private:
    MainWindow window_;
    QtDialogs dialogs_;
    Program program_;
};

// Milliseconds per run of `action` (followed by painting), median of `runs`.
double timeMs(int runs, const std::function<void()>& prepare, const std::function<void()>& action) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        paintPending();
        const auto start = Clock::now();
        action();
        paintPending();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return median(times);
}

void keystrokeToOutput(int runs, std::size_t size) {
    ProgramUnderTest program;
    program.start(std::nullopt);
    auto* input = program.window().findChild<QPlainTextEdit*>("InputPane");
    program.window().setInputText(sampleText(size));
    refreshOutput(program.state());
    input->setFocus();
    QTextCursor cursor = input->textCursor();
    cursor.setPosition(input->document()->characterCount() / 2);
    input->setTextCursor(cursor);
    const double ms = timeMs(
        runs, [] {}, [input] { QTest::keyClick(input, Qt::Key_X); });
    std::printf("keystroke to output, %zu MB input: %.1f ms\n", size >> 20, ms);
}

void cellEditToOutput(int runs) {
    ProgramUnderTest program;
    program.start(std::nullopt);
    program.window().setInputText(sampleText(1 << 20));
    refreshOutput(program.state());
    auto* cell = program.window().findChild<QLineEdit*>("cell101"); // 'e'
    cell->setFocus();
    int round = 0;
    const double ms = timeMs(
        runs, [cell] { cell->selectAll(); },
        [cell, &round] { QTest::keyClick(cell, (round++ % 2) != 0 ? Qt::Key_E : Qt::Key_Q); });
    std::printf("cell edit to output, 1 MB input: %.1f ms\n", ms);
}

void loadingAFile(int runs, const QString& file) {
    ProgramUnderTest program;
    program.start(std::nullopt);
    const std::string path = file.toStdString();
    const double ms = timeMs(
        runs, [&program] { program.window().setInputText(""); },
        [&program, &path] { loadTextFile(program.state(), path); });
    std::printf("loading a 10 MB file: %.1f ms\n", ms);
}

// In a child: report the monotonic time of the first paint of the window.
int firstPaintChild(int argc, char** argv) {
    QApplication application(argc, argv);
    ProgramUnderTest program;
    struct PaintWatch : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && !reported) {
                reported = true;
                // After this paint is done and flushed.
                QTimer::singleShot(0, [] {
                    std::printf("%lld\n", nowNs());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            }
            return false;
        }
        bool reported = false;
    } watch;
    program.window()
        .findChild<QPlainTextEdit*>("OutputPane")
        ->viewport()
        ->installEventFilter(&watch);
    program.start(std::nullopt);
    return QApplication::exec();
}

// In a child: load a file as the first parameter, paint, report the peak resident KiB.
int loadPeakChild(int argc, char** argv, const char* file) {
    QApplication application(argc, argv);
    ProgramUnderTest program;
    program.start(std::string(file));
    paintPending();
    auto* input = program.window().findChild<QPlainTextEdit*>("InputPane");
    input->moveCursor(QTextCursor::End); // scroll through the text once
    input->ensureCursorVisible();
    paintPending();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

[[nodiscard]] QString runChild(const QStringList& arguments);

// In a child: how long each step with an odd text freezes the window, and the peak memory.
int oddTextChild(int argc, char** argv, const char* file) {
    QApplication application(argc, argv);
    ProgramUnderTest program;
    program.start(std::nullopt);
    paintPending();
    auto* input = program.window().findChild<QPlainTextEdit*>("InputPane");
    auto* output = program.window().findChild<QPlainTextEdit*>("OutputPane");
    auto* slider = program.window().findChild<QSlider*>("WidthSlider");
    const auto step = [](const char* name, const std::function<void()>& action) {
        const auto start = Clock::now();
        action();
        paintPending();
        std::printf("  %-22s %8.0f ms\n", name,
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    step("load and paint", [&] { loadTextFile(program.state(), file); });
    step("keystroke", [&] {
        input->setFocus();
        QTest::keyClick(input, Qt::Key_X);
    });
    step("wrap at 80", [&] { slider->setValue(80); });
    step("scroll to the end",
         [&] { output->verticalScrollBar()->setValue(output->verticalScrollBar()->maximum()); });
    step("unwrap", [&] { slider->setValue(0); });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  %-22s %8ld MiB\n", "peak resident memory", usage.ru_maxrss / 1024);
    return 0;
}

void oddTexts(const QTemporaryDir& dir) {
    std::mt19937 random(11);
    const auto write = [&dir](const char* name, const AnsiText& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    const auto bytesOf = [&random](std::size_t size, int low, int high) {
        std::uniform_int_distribution<int> byte(low, high);
        AnsiText bytes(size, ' ');
        for (char& c : bytes)
            c = static_cast<char>(byte(random));
        return bytes;
    };
    const std::pair<const char*, QString> texts[] = {
        {"50 MB of random bytes", write("random.bin", bytesOf(50u << 20, 0, 255))},
        {"one 10 MB line", write("line.txt", bytesOf(10u << 20, 'a', 'z'))},
        {"10 MB of control bytes", write("controls.bin", bytesOf(10u << 20, 1, 31))},
    };
    for (const auto& [name, path] : texts) {
        std::printf("%s:\n", name);
        std::fflush(stdout);
        std::printf("%s\n", qPrintable(runChild({QStringLiteral("--odd"), path})));
    }
}

[[nodiscard]] QString runChild(const QStringList& arguments) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed();
}

void startToFirstPaint(int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const long long start = nowNs();
        const QString painted = runChild({QStringLiteral("--first-paint")});
        times.push_back(static_cast<double>(painted.toLongLong() - start) / 1e6);
    }
    std::printf("process start to first paint: %.1f ms\n", median(times));
}

} // namespace

int main(int argc, char** argv) {
    vexlora::keepLargeBlocksForReuse();
    if (argc > 1 && std::strcmp(argv[1], "--first-paint") == 0)
        return firstPaintChild(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--load-peak") == 0)
        return loadPeakChild(argc, argv, argv[2]);
    if (argc > 2 && std::strcmp(argv[1], "--odd") == 0)
        return oddTextChild(argc, argv, argv[2]);
    int runs = 15;
    if (argc > 2 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));

    QApplication application(argc, argv);
    QTemporaryDir dir;
    if (argc > 1 && std::strcmp(argv[1], "--odd-texts") == 0) {
        oddTexts(dir);
        return 0;
    }
    std::printf("platform: %s, Qt %s, median of %d runs\n",
                qPrintable(QGuiApplication::platformName()), qVersion(), runs);
    const QString file = dir.filePath(QStringLiteral("ten.txt"));
    {
        const AnsiText text = sampleText(10 << 20);
        std::ofstream(file.toStdString(), std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    keystrokeToOutput(runs, 1 << 20);
    keystrokeToOutput(runs, 10 << 20);
    cellEditToOutput(runs);
    loadingAFile(std::min(runs, 5), file);
    startToFirstPaint(runs);
    const QString peak = runChild({QStringLiteral("--load-peak"), file});
    std::printf("peak resident memory with a 10 MB file loaded: %.0f MiB\n",
                peak.toDouble() / 1024);
    return 0;
}
