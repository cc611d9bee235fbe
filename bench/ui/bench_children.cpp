#include "bench_children.hpp"

#include "bench_support.hpp"

#include "ui/text_field/line_field.hpp"
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace vexlora::ui::bench {
namespace {

// Keystrokes timed for a median.
constexpr int kTimedKeystrokes = 15;

// Reports when the first frame that shows `widget` has been painted, once armed, and
// handed to the window system: the end of the window's event (its exposure, or an
// update, to the window or its widget) during which the widget was painted. Work queued for after
// that frame does not count, as the user sees the frame without it. Then it prints the monotonic
// time, the peak resident KiB and what `messages` gives, and ends the event loop.
class FirstPaintReport : public QObject {
  public:
    FirstPaintReport(QWidget* widget, std::function<int()> messages)
        : widget_(widget), messages_(std::move(messages)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Paints before this (of an empty window, before a long load) do not count.
    void arm() { armed_ = true; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            painted_ = armed_;
            return false;
        }
        // A window's update comes to its widget once the window system has shown it.
        const bool window = watched->isWindowType() ||
                            (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow());
        if (reported_ || delivering_ || !window ||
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
    bool armed_ = false;
    bool painted_ = false;
    bool reported_ = false;
    bool delivering_ = false;
};

// Starts the program with `file` (or none) and reports its first paint of the output
// pane once the start-up files are loaded.
int paintedChild(int argc, char** argv, const char* file) {
    // A bound on the address space, to see a file larger than memory refused.
    if (const char* bound = std::getenv("VEXLORA_BENCH_AS_MIB")) {
        const rlim_t bytes = static_cast<rlim_t>(std::atol(bound)) << 20;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    const std::unique_ptr<QApplication> application = makeApplication(argc, argv);
    ProgramUnderTest program;
    FirstPaintReport report(program.pane("OutputPane")->viewport(),
                            [&program] { return program.messages(); });
    program.start(file != nullptr ? std::optional<std::string>(file) : std::nullopt);
    report.arm();
    return QApplication::exec();
}

// The least a Qt window that shows text costs on this platform: one label, no program.
int bareLabelChild(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Съешь же ещё этих мягких французских булок"));
    label.resize(1000, 640);
    FirstPaintReport report(&label, [] { return 0; });
    report.arm();
    label.show();
    return QApplication::exec();
}

// The program with `file` opened as the user opens it, its window shown and painted.
std::unique_ptr<ProgramUnderTest> opened(const char* file) {
    auto program = std::make_unique<ProgramUnderTest>();
    program->start(std::string(file));
    (void)QTest::qWaitForWindowActive(&program->window());
    paintPending();
    return program;
}

// Median milliseconds of cell 101's edits ('e'), each its text replaced by one key.
double cellEditMs(ProgramUnderTest& program, int runs) {
    auto* cell = qobject_cast<LineField*>(program.window().control(101));
    cell->setFocus();
    paintPending();
    int round = 0;
    return timeMs(
        runs, [cell] { cell->selectAll(); },
        [cell, &round] { QTest::keyClick(cell, (round++ % 2) != 0 ? Qt::Key_E : Qt::Key_Q); });
}

// Keystrokes into the middle of the input: the first one after opening, then the
// median of those after it.
std::pair<double, double> keystrokeMs(ProgramUnderTest& program) {
    TextPane* input = program.pane("InputPane");
    input->setFocus();
    paintPending();
    input->setCaret(input->text().size() / 2);
    const auto keystroke = [input] { QTest::keyClick(input, Qt::Key_X); };
    const double first = timeMs(
        1, [] {}, keystroke);
    return {first, timeMs(
                       kTimedKeystrokes, [] {}, keystroke)};
}

// Keystrokes, then with `whole` cell edits, the resident memory after these first
// edits, and the slider's move to 80 with keystrokes at that width.
int typingChild(int argc, char** argv, const char* file, bool whole) {
    QApplication application(argc, argv);
    const auto program = opened(file);
    const auto [first, typed] = keystrokeMs(*program);
    if (!whole) {
        std::printf("%.3f %.3f %ld\n", first, typed, residentKiB());
        return 0;
    }
    const double cell = cellEditMs(*program, 5);
    const long resident = residentKiB();
    QSlider* slider = program->window().findChild<QSlider*>("WidthSlider");
    const double cut = timeMs(
        1, [] {}, [slider] { slider->setValue(80); });
    const auto [firstAt80, typedAt80] = keystrokeMs(*program);
    (void)firstAt80;
    std::printf("%.3f %.3f %.3f %ld %.3f %.3f %d\n", first, typed, cell, resident, cut, typedAt80,
                program->messages());
    return 0;
}

// Loads `file`, edits cell 101 a hundred times, and reports the resident KiB after
// the first edit and after the last.
int cellEditsChild(int argc, char** argv, const char* file) {
    QApplication application(argc, argv);
    const auto program = opened(file);
    auto* cell = qobject_cast<LineField*>(program->window().control(101)); // 'e'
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

// With a 70 KiB entry in the table (of a byte the text lacks), the focus moving between
// the input and a cell: the median milliseconds, and how often the output was made anew.
int focusChild(int argc, char** argv, const char* file) {
    QApplication application(argc, argv);
    const auto program = opened(file);
    program->program().handle(Event::cellEditOf(1, AnsiText(70 << 10, 'x')));
    TextPane* input = program->pane("InputPane");
    TextPane* output = program->pane("OutputPane");
    QWidget* cell = program->window().control(5);
    int remade = 0;
    int round = 0;
    const double ms = timeMs(
        kTimedKeystrokes, [] {},
        [&] {
            const std::uint64_t revision = output->text().revision();
            (round++ % 2 == 0 ? static_cast<QWidget*>(input) : cell)->setFocus();
            paintPending();
            remade += output->text().revision() != revision ? 1 : 0;
        });
    std::printf("%.3f %d\n", ms, remade);
    return 0;
}

// The slider moved to 1 and back to 0: the milliseconds of each, the peak resident
// KiB, the resident KiB after going back, and the messages shown.
int widthOneChild(int argc, char** argv, const char* file) {
    QApplication application(argc, argv);
    const auto program = opened(file);
    QSlider* slider = program->window().findChild<QSlider*>("WidthSlider");
    const double toOne = timeMs(
        1, [] {}, [slider] { slider->setValue(1); });
    const long peak = peakKiB();
    const double back = timeMs(
        1, [] {}, [slider] { slider->setValue(0); });
    std::printf("%.3f %ld %.3f %ld %d\n", toOne, peak, back, residentKiB(), program->messages());
    return 0;
}

} // namespace

int runChild(int argc, char** argv) {
    if (argc < 2)
        return -1;
    const std::string mode = argv[1];
    const char* file = argc > 2 ? argv[2] : nullptr;
    if (mode == kPainted)
        return paintedChild(argc, argv, file);
    if (mode == kBareLabel)
        return bareLabelChild(argc, argv);
    if (file == nullptr)
        return -1;
    if (mode == kCellEdits)
        return cellEditsChild(argc, argv, file);
    if (mode == kTyping || mode == kKeystrokes)
        return typingChild(argc, argv, file, mode == kTyping);
    if (mode == kFocus)
        return focusChild(argc, argv, file);
    if (mode == kWidthOne)
        return widthOneChild(argc, argv, file);
    return -1;
}

QStringList startChild(const QStringList& arguments, long long* started,
                       const QStringList& environment) {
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

} // namespace vexlora::ui::bench
