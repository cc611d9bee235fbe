// The window's figures, each against its goal: start-up, loading in a fresh process
// until the content is painted, keystrokes, cell edits, widths and focus changes in
// a fresh process with a file opened, memory over many cell edits, painting a long
// line.
//
//   window_bench [--runs N]      every figure, on the platform QT_QPA_PLATFORM names
//   window_bench --keystroke MB  keystrokes alone, with MB megabytes of input, for profiling
// Every figure but the paint of a long line comes from fresh child processes of this
// program (bench_children.hpp), started the way the real program starts; a bare Qt
// window with one label is started in turn with the program for comparison.

#include "bench_children.hpp"
#include "bench_support.hpp"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::bench;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct Loaded {
    double ms = 0;
    double peakMiB = 0;
    int messages = 0;
};

// Fresh children started with each of `children`'s arguments in turn, so that a
// comparison between them meets the same load of the machine: from each one's start
// to its first paint of the content, medians of `runs`.
std::vector<Loaded> paintedFreshInTurn(const std::vector<QStringList>& children, int runs,
                                       const QStringList& environment = {}) {
    std::vector<std::vector<double>> times(children.size()), peaks(children.size());
    std::vector<Loaded> loaded(children.size());
    for (int i = 0; i < runs; ++i)
        for (std::size_t child = 0; child < children.size(); ++child) {
            long long started = 0;
            const QStringList report = startChild(children[child], &started, environment);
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
    QStringList arguments{QString::fromLatin1(kPainted)};
    if (!file.isEmpty())
        arguments << file;
    return paintedFreshInTurn({arguments}, runs, environment).front();
}

// A child's figures as numbers; empty when it failed.
std::vector<double> numbersOf(const char* child, const QString& file, std::size_t count) {
    const QStringList words = startChild({QString::fromLatin1(child), file});
    std::vector<double> numbers;
    if (static_cast<std::size_t>(words.size()) != count) {
        std::printf("%s %s: failed\n", child, qPrintable(file));
        return numbers;
    }
    for (const QString& word : words)
        numbers.push_back(word.toDouble());
    return numbers;
}

// Keystrokes, cell edits and the width 80 on a file of `megabytes`, with the goals of its size.
void typing(const QString& file, std::size_t megabytes, double keystrokeGoal, double cellGoal) {
    const std::vector<double> n = numbersOf(kTyping, file, 7);
    if (n.empty())
        return;
    const std::string size = std::to_string(megabytes) + " MiB";
    verdict(("keystroke to output painted, width 0, " + size).c_str(), n[1], "ms", keystrokeGoal);
    verdict("  the first keystroke after the file was opened", n[0], "ms", 30);
    verdict(("cell edit to output, " + size).c_str(), n[2], "ms", cellGoal);
    // Beside a small file the window's own memory is most of it. The goal: 2.5 times the file.
    if (megabytes >= 100)
        verdict("  resident memory after these first edits", n[3] / 1024, "MiB",
                2.5 * static_cast<double>(megabytes));
    figure("  the slider moved to 80", n[4], "ms");
    verdict(("keystroke to output painted, width 80, " + size).c_str(), n[5], "ms", 30);
}

void paintOfALongLine(int runs) {
    ProgramUnderTest program;
    program.start(std::nullopt);
    // A window the window system does not show yet paints nothing.
    (void)QTest::qWaitForWindowExposed(&program.window());
    TextPane* input = program.pane("InputPane");
    program.window().setInputText(AnsiText(10 << 20, 'w'));
    input->setCaret(5 << 20);
    paintPending();
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } count;
    input->viewport()->installEventFilter(&count);
    const double ms = timeMs(
        runs, [] {}, [input] { input->viewport()->repaint(); });
    input->viewport()->removeEventFilter(&count);
    if (count.paints < runs)
        std::printf("paint of a 10 MB line: only %d of %d repaints painted\n", count.paints, runs);
    verdict("paint of a 10 MB line scrolled to its middle", ms, "ms", 16);
}

} // namespace

int main(int argc, char** argv) {
    if (const int child = runChild(argc, argv); child >= 0)
        return child;
    int runs = 15;
    if (argc > 2 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));

    QApplication application(argc, argv);
    QTemporaryDir dir;
    if (argc > 2 && std::strcmp(argv[1], "--keystroke") == 0) {
        const QString file = dir.filePath(QStringLiteral("typed.txt"));
        writeFile(file, prose(static_cast<std::size_t>(std::atoi(argv[2])) * kMiB));
        const std::vector<double> n = numbersOf(kKeystrokes, file, 3);
        if (!n.empty())
            std::printf("keystroke %.3f ms, the first %.3f ms\n", n[1], n[0]);
        return 0;
    }
    std::printf("platform: %s, Qt %s, median of %d runs\n",
                qPrintable(QGuiApplication::platformName()), qVersion(), runs);
    // Started in turn with a bare Qt window, which shows what the platform alone costs.
    const std::vector<Loaded> started = paintedFreshInTurn(
        {{QString::fromLatin1(kPainted)}, {QString::fromLatin1(kBareLabel)}}, runs);
    const QString ten = dir.filePath(QStringLiteral("ten.txt"));
    writeFile(ten, prose(10 << 20));
    const QString twenty = dir.filePath(QStringLiteral("twenty.txt"));
    writeFile(twenty, prose(20 * kMiB));
    const QString hundred = dir.filePath(QStringLiteral("hundred.txt"));
    writeFile(hundred, prose(100 * kMiB));
    const QString million = dir.filePath(QStringLiteral("million.txt"));
    writeFile(million, shortLines(1'000'000));
    const QString tenMillion = dir.filePath(QStringLiteral("ten-million.txt"));
    writeFile(tenMillion, shortLines(10'000'000));

    const int fresh = std::min(runs, 5);
    const Loaded& none = started[0];
    const Loaded prose10 = loadFresh(ten, fresh);
    verdict("start to first paint, no file", none.ms, "ms", 80);
    figure("  a bare Qt window with one label, for comparison", started[1].ms, "ms");
    verdict("  the program's own share (the difference)", started[0].ms - started[1].ms, "ms", 15);
    verdict("load 10 MB of text, fresh process, to content painted", prose10.ms, "ms", 150);
    verdict("peak RSS with 10 MB loaded", prose10.peakMiB, "MiB", 90);
    figure("peak RSS of the idle window", none.peakMiB, "MiB");
    const Loaded lines1 = loadFresh(million, fresh);
    verdict("load 1,000,000 short lines (4 MB)", lines1.ms, "ms", 150);
    verdict("  its peak RSS", lines1.peakMiB, "MiB", 100);
    const Loaded lines10 = loadFresh(tenMillion, fresh);
    verdict("load 10,000,000 short lines (40 MB)", lines10.ms, "ms", 1000);
    verdict("  its peak RSS", lines10.peakMiB, "MiB", 300);

    typing(ten, 10, 16, 60);
    typing(hundred, 100, 5, 50);
    const std::vector<double> focus = numbersOf(kFocus, twenty, 2);
    if (!focus.empty()) {
        figure("focus change, a 70 KiB entry and 20 MiB of input", focus[0], "ms");
        verdict("  outputs made anew by 15 focus changes", focus[1], "", 0);
    }
    const std::vector<double> edits = numbersOf(kCellEdits, ten, 2);
    if (!edits.empty())
        verdict("RSS growth over 100 cell edits with 10 MB (percent)",
                100.0 * (edits[1] / edits[0] - 1), "%", 5);
    const std::vector<double> one = numbersOf(kWidthOne, hundred, 5);
    if (!one.empty()) {
        figure("width 1 with 100 MiB of input", one[0], "ms");
        figure("  its peak RSS", one[1] / 1024, "MiB");
        figure("  back to width 0", one[2], "ms");
        figure("  RSS after going back", one[3] / 1024, "MiB");
    }
    paintOfALongLine(runs);
    QFile::remove(ten);
    QFile::remove(twenty);

    // A gigabyte of prose, opened and typed into; one of random bytes, opened or, under
    // a bound on the address space, refused with the message.
    const QString gigaProse = dir.filePath(QStringLiteral("giga.txt"));
    writeFile(gigaProse, prose(64 * kMiB), 16);
    const Loaded prose1g = loadFresh(gigaProse, 3);
    verdict("1 GiB of prose, fresh process, to content painted", prose1g.ms, "ms", 1000);
    figure("  its peak RSS", prose1g.peakMiB, "MiB");
    const std::vector<double> typed1g = numbersOf(kKeystrokes, gigaProse, 3);
    if (!typed1g.empty()) {
        verdict("keystroke to output painted, width 0, 1024 MiB", typed1g[1], "ms", 5);
        figure("  the first keystroke after the file was opened", typed1g[0], "ms");
    }
    QFile::remove(gigaProse);
    const QString giga = dir.filePath(QStringLiteral("giga.bin"));
    writeRandomBytes(giga, std::size_t{1} << 30);
    const Loaded whole = loadFresh(giga, 1);
    figure("1 GiB of random bytes, fresh process, to content painted", whole.ms, "ms");
    verdict("  its peak RSS", whole.peakMiB, "MiB", 3584);
    const Loaded bounded = loadFresh(giga, 1, {QStringLiteral("VEXLORA_BENCH_AS_MIB=2048")});
    std::printf("%-58s %s\n", "1 GiB under a 2 GiB address-space bound",
                bounded.ms < 0          ? "aborted: MISSED"
                : bounded.messages == 1 ? "the message shown, no abort: met"
                                        : "opened without a message");
    QFile::remove(giga);
    return 0;
}
