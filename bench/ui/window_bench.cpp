// The window's figures, each against its goal: loading in a fresh process until the
// content is painted, keystroke and cell edit to output, memory over many cell
// edits, painting a long line, and the start of the program.
//
//   window_bench [--runs N]   every figure, on the platform QT_QPA_PLATFORM names
//   window_bench --keystroke MB   the keystroke alone, with MB megabytes of input, for profiling
// Loading, start-up and memory figures come from fresh child processes of this
// program (--painted, --cell-edits), started the way the real program starts; --bare-label
// is the least a Qt window showing text costs, started in turn with the program for comparison.

#include "core/memory/heap_policy.hpp"
#include "ui/loop/event_loop.hpp"
#include "ui/loop/refresh.hpp"
#include "ui/loop/text_loading.hpp"
#include "ui/text_field/line_field.hpp"
#include "ui/text_field/text_pane.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/main_window.hpp"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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

// A field of /proc/self/status in KiB. The peak is VmHWM rather than getrusage's,
// which keeps what the parent held when it started the child.
[[nodiscard]] long statusKiB(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string field;
    long kib = 0;
    while (status >> field)
        if (field == name && status >> kib)
            break;
    return kib;
}

[[nodiscard]] long peakKiB() {
    return statusKiB("VmHWM:");
}

[[nodiscard]] long residentKiB() {
    return statusKiB("VmRSS:");
}

void verdict(const char* figure, double value, const char* unit, double goal) {
    std::printf("%-58s %9.1f %-4s goal %6.0f %s: %s\n", figure, value, unit, goal, unit,
                value <= goal ? "met" : "MISSED");
    std::fflush(stdout);
}

// Lines of 40 to 100 printable bytes, Latin and Cyrillic, ended by CR LF.
[[nodiscard]] AnsiText prose(std::size_t size) {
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

// Lines of two letters, ended by CR LF: four bytes a line.
[[nodiscard]] AnsiText shortLines(std::size_t lines) {
    AnsiText text;
    text.reserve(lines * 4);
    for (std::size_t i = 0; i < lines; ++i)
        text.append(i % 2 ? "ab\r\n" : "cd\r\n");
    return text;
}

// Bytes of every value, from a quick generator: writing a gigabyte must not take long.
void writeRandomBytes(const QString& path, std::size_t size) {
    std::ofstream file(path.toStdString(), std::ios::binary);
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    std::vector<std::uint64_t> block(1 << 17);
    for (std::size_t written = 0; written < size; written += block.size() * 8) {
        for (std::uint64_t& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        file.write(reinterpret_cast<const char*>(block.data()),
                   static_cast<std::streamsize>(std::min(size - written, block.size() * 8)));
    }
}

void writeFile(const QString& path, const AnsiText& text) {
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Messages are counted, not shown: a child must never wait for a click.
class CountingDialogs : public Dialogs {
  public:
    void showMessage(const QString& title, const QString& text) override {
        std::fprintf(stderr, "message: %s / %s\n", qPrintable(title), qPrintable(text));
        ++messages;
    }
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
    AppState& state() { return program_.state(); }
    TextPane* pane(const char* name) { return window_.findChild<TextPane*>(name); }
    [[nodiscard]] int messages() const { return dialogs_.messages; }

  private:
    MainWindow window_;
    CountingDialogs dialogs_;
    Program program_;
};

void paintPending() {
    QApplication::processEvents();
}

// Milliseconds per run of `action` and the painting it causes, median of `runs`.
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

// ---- Children

// Reports when the first frame that shows `widget` has been painted and handed to the
// window system: the end of the window's event (its exposure, or an update) during
// which the widget was painted. Work queued for after that frame does not count, as
// the user sees the frame without it. Then it prints the monotonic time, the peak
// resident KiB and what `messages` gives, and ends the event loop.
class FirstPaintReport : public QObject {
  public:
    FirstPaintReport(QWidget* widget, std::function<int()> messages)
        : widget_(widget), messages_(std::move(messages)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            painted_ = true;
            return false;
        }
        if (reported_ || delivering_ || !watched->isWindowType() ||
            (event->type() != QEvent::Expose && event->type() != QEvent::UpdateRequest))
            return false;
        // Delivered here, so that the time is taken when its painting has ended.
        delivering_ = true;
        watched->event(event);
        delivering_ = false;
        if (painted_) {
            reported_ = true;
            const long long at = nowNs();
            QTimer::singleShot(0, [this, at] {
                std::printf("%lld %ld %d\n", at, peakKiB(), messages_());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return true;
    }

  private:
    const QWidget* widget_;
    std::function<int()> messages_;
    bool painted_ = false;
    bool reported_ = false;
    bool delivering_ = false;
};

// Starts the program with `file` (or none) and reports its first paint of the output pane.
int paintedChild(int argc, char** argv, const char* file) {
    // A bound on the address space, to see a file larger than memory refused.
    if (const char* bound = std::getenv("VEXLORA_BENCH_AS_MIB")) {
        const rlim_t bytes = static_cast<rlim_t>(std::atol(bound)) << 20;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    const std::unique_ptr<QApplication> application = makeApplication(argc, argv);
    ProgramUnderTest program;
    const FirstPaintReport report(program.pane("OutputPane")->viewport(),
                                  [&program] { return program.messages(); });
    program.start(file != nullptr ? std::optional<std::string>(file) : std::nullopt);
    return QApplication::exec();
}

// The least a Qt window that shows text costs on this platform: one label, no program.
int bareLabelChild(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Съешь же ещё этих мягких французских булок"));
    label.resize(1000, 640);
    const FirstPaintReport report(&label, [] { return 0; });
    label.show();
    return QApplication::exec();
}

// Loads `file`, edits cell 101 a hundred times, and reports the resident KiB after
// the first edit and after the last.
int cellEditsChild(int argc, char** argv, const char* file) {
    QApplication application(argc, argv);
    ProgramUnderTest program;
    program.start(std::string(file));
    paintPending();
    auto* cell = qobject_cast<LineField*>(program.window().control(101)); // 'e'
    cell->setFocus();
    long afterFirst = 0;
    for (int edit = 0; edit < 100; ++edit) {
        cell->selectAll();
        QTest::keyClick(cell, edit % 2 != 0 ? Qt::Key_E : Qt::Key_Q);
        paintPending();
        if (edit == 0)
            afterFirst = residentKiB();
    }
    std::printf("%ld %ld\n", afterFirst, residentKiB());
    return 0;
}

[[nodiscard]] QStringList runChild(const QStringList& arguments, long long* started = nullptr,
                                   const QStringList& environment = {}) {
    QProcess child;
    if (!environment.isEmpty()) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString& setting : environment)
            variables.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        child.setProcessEnvironment(variables);
    }
    if (started != nullptr)
        *started = nowNs();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {QStringLiteral("failed")};
    return QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
}

// ---- Figures

struct Loaded {
    double ms = 0;
    double peakMiB = 0;
    int messages = 0;
};

// Fresh children started with each of `children`'s arguments in turn, so that a
// comparison between them meets the same load of the machine: from each one's start
// to its first paint, medians of `runs`.
std::vector<Loaded> paintedFreshInTurn(const std::vector<QStringList>& children, int runs,
                                       const QStringList& environment = {}) {
    std::vector<std::vector<double>> times(children.size()), peaks(children.size());
    std::vector<Loaded> loaded(children.size());
    for (int i = 0; i < runs; ++i)
        for (std::size_t child = 0; child < children.size(); ++child) {
            long long started = 0;
            const QStringList report = runChild(children[child], &started, environment);
            if (report.size() != 3)
                return std::vector<Loaded>(children.size(), {-1, -1, -1});
            times[child].push_back(static_cast<double>(report[0].toLongLong() - started) / 1e6);
            peaks[child].push_back(report[1].toDouble() / 1024);
            loaded[child].messages = report[2].toInt();
        }
    for (std::size_t child = 0; child < children.size(); ++child) {
        loaded[child].ms = median(times[child]);
        loaded[child].peakMiB = median(peaks[child]);
    }
    return loaded;
}

// The program started with `file`, or with no parameter when it is empty.
Loaded loadFresh(const QString& file, int runs, const QStringList& environment = {}) {
    QStringList arguments{QStringLiteral("--painted")};
    if (!file.isEmpty())
        arguments << file;
    return paintedFreshInTurn({arguments}, runs, environment).front();
}

void keystrokeToOutput(int runs, std::size_t megabytes, double goal) {
    ProgramUnderTest program;
    program.start(std::nullopt);
    TextPane* input = program.pane("InputPane");
    // Opened as a user opens a file, so that the text is made the way loading makes it.
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("typed.txt"));
    writeFile(file, prose(megabytes << 20));
    loadTextFile(program.state(), file.toStdString());
    input->setFocus();
    input->setCaret(input->text().size() / 2);
    const auto keystroke = [input] { QTest::keyClick(input, Qt::Key_X); };
    // The first keystroke after the file was opened also moves the gap to the caret and
    // makes the output's memory; typing goes on at the pace of the ones after it.
    const double first = timeMs(
        1, [] {}, keystroke);
    const double ms = timeMs(
        runs, [] {}, keystroke);
    const std::string figure = "keystroke to output, " + std::to_string(megabytes) + " MB input";
    verdict(figure.c_str(), ms, "ms", goal);
    std::printf("%-58s %9.1f ms\n", "  the first keystroke after the file was opened", first);
}

void cellEditToOutput(int runs) {
    ProgramUnderTest program;
    program.start(std::nullopt);
    program.window().setInputText(prose(10 << 20));
    refreshOutput(program.state());
    auto* cell = qobject_cast<LineField*>(program.window().control(101));
    cell->setFocus();
    int round = 0;
    const double ms = timeMs(
        runs, [cell] { cell->selectAll(); },
        [cell, &round] { QTest::keyClick(cell, (round++ % 2) != 0 ? Qt::Key_E : Qt::Key_Q); });
    verdict("cell edit to output, 10 MB input", ms, "ms", 60);
}

void paintOfALongLine(int runs) {
    ProgramUnderTest program;
    program.start(std::nullopt);
    TextPane* input = program.pane("InputPane");
    program.window().setInputText(AnsiText(10 << 20, 'w'));
    input->setCaret(5 << 20);
    paintPending();
    const double ms = timeMs(
        runs, [] {}, [input] { input->viewport()->repaint(); });
    verdict("paint of a 10 MB line scrolled to its middle", ms, "ms", 16);
}

} // namespace

int main(int argc, char** argv) {
    vexlora::keepLargeBlocksForReuse();
    if (argc > 1 && std::strcmp(argv[1], "--painted") == 0)
        return paintedChild(argc, argv, argc > 2 ? argv[2] : nullptr);
    if (argc > 1 && std::strcmp(argv[1], "--bare-label") == 0)
        return bareLabelChild(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--cell-edits") == 0)
        return cellEditsChild(argc, argv, argv[2]);
    int runs = 15;
    if (argc > 2 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));

    QApplication application(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--keystroke") == 0) {
        const auto megabytes = static_cast<std::size_t>(std::atoi(argv[2]));
        keystrokeToOutput(100, megabytes, megabytes >= 100 ? 100 : 16);
        return 0;
    }
    QTemporaryDir dir;
    std::printf("platform: %s, Qt %s, median of %d runs\n",
                qPrintable(QGuiApplication::platformName()), qVersion(), runs);
    const QString ten = dir.filePath(QStringLiteral("ten.txt"));
    writeFile(ten, prose(10 << 20));
    const QString million = dir.filePath(QStringLiteral("million.txt"));
    writeFile(million, shortLines(1'000'000));
    const QString tenMillion = dir.filePath(QStringLiteral("ten-million.txt"));
    writeFile(tenMillion, shortLines(10'000'000));

    const int fresh = std::min(runs, 5);
    // Started in turn with a bare Qt window, which shows what the platform alone costs.
    const std::vector<Loaded> started =
        paintedFreshInTurn({{QStringLiteral("--painted")}, {QStringLiteral("--bare-label")}}, runs);
    const Loaded& none = started[0];
    const Loaded prose10 = loadFresh(ten, fresh);
    verdict("start to first paint, no file", none.ms, "ms", 80);
    std::printf("%-58s %9.1f ms\n", "  a bare Qt window with one label, for comparison",
                started[1].ms);
    std::printf("%-58s %9.1f ms\n", "  the program's own share (the difference)",
                started[0].ms - started[1].ms);
    verdict("load 10 MB of text, fresh process, to content painted", prose10.ms, "ms", 150);
    verdict("peak RSS with 10 MB loaded", prose10.peakMiB, "MiB", 90);
    std::printf("%-58s %9.1f MiB\n", "peak RSS of the idle window", none.peakMiB);
    const Loaded lines1 = loadFresh(million, fresh);
    verdict("load 1,000,000 short lines (4 MB)", lines1.ms, "ms", 150);
    verdict("  its peak RSS", lines1.peakMiB, "MiB", 100);
    const Loaded lines10 = loadFresh(tenMillion, fresh);
    verdict("load 10,000,000 short lines (40 MB)", lines10.ms, "ms", 1000);
    verdict("  its peak RSS", lines10.peakMiB, "MiB", 300);

    keystrokeToOutput(runs, 10, 16);
    keystrokeToOutput(runs, 100, 100);
    cellEditToOutput(runs);
    const QStringList edits = runChild({QStringLiteral("--cell-edits"), ten});
    if (edits.size() == 2) {
        const double growth = 100.0 * (edits[1].toDouble() / edits[0].toDouble() - 1);
        verdict("RSS growth over 100 cell edits with 10 MB (percent)", growth, "%", 5);
    }
    paintOfALongLine(runs);

    // A gigabyte of random bytes: opened, or refused with the message under a bound.
    const QString giga = dir.filePath(QStringLiteral("giga.bin"));
    writeRandomBytes(giga, std::size_t{1} << 30);
    const Loaded whole = loadFresh(giga, 1);
    std::printf("%-58s %9.1f ms\n", "1 GiB of random bytes, fresh process, to content painted",
                whole.ms);
    verdict("  its peak RSS", whole.peakMiB, "MiB", 3584);
    const Loaded bounded = loadFresh(giga, 1, {QStringLiteral("VEXLORA_BENCH_AS_MIB=2048")});
    std::printf("%-58s %s\n", "1 GiB under a 2 GiB address-space bound",
                bounded.ms < 0          ? "aborted: MISSED"
                : bounded.messages == 1 ? "the message shown, no abort: met"
                                        : "opened without a message");
    QFile::remove(giga);
    return 0;
}
