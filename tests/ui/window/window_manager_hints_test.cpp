// What the fixed-size windows offer an X11 window manager: their Motif hints
// keep moving, minimising and closing, and take resizing and maximising away.

#include "when_modal.hpp"

#include "ui/loop/event_loop.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/motif_hints.hpp"

#include <QApplication>
#include <QTest>

#include <cstdint>
#include <memory>
#include <optional>

using namespace vexlora;
using namespace vexlora::ui;
using vexlora::ui::test::whenModal;

namespace {

// The window's _MOTIF_WM_HINTS as the X server holds them.
std::optional<motif::Hints> motifHintsOf(const QWidget* window) {
    // This native interface exists only on the xcb platform, which initTestCase checks before any
    // test gets here.
    xcb_connection_t* connection =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // winId() creates the native window if the widget has none yet.
    return motif::readHints(connection, static_cast<xcb_window_t>(window->winId()));
}

// Whether the hints offer a function (or with `decoration`, a decoration),
// reading a field not given, or given as "all but", as a window manager does.
bool offers(const motif::Hints& hints, std::uint32_t bit, bool decoration = false) {
    const std::uint32_t field = decoration ? hints[2] : hints[1];
    // hints[0] tells which fields are given; a field that isn't given restricts nothing, so
    // everything counts as offered.
    if (!(hints[0] & (decoration ? motif::kDecorationsGiven : motif::kFunctionsGiven)))
        return true;
    // With kAllBut set, the other bits name what is taken away: for kAllBut | kResize, kResize
    // gives false and kMove gives true. Without it the bits name what is offered.
    return (field & motif::kAllBut) ? !(field & bit) : (field & bit) != 0;
}

} // namespace

class WindowManagerHintsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<QtDialogs> dialogs_;
    std::unique_ptr<Program> program_;

    // A failing check returns from this helper only, and the calling test goes on. The has_value()
    // check therefore has to come before the dereference here.
    static void verifyFixedSize(const std::optional<motif::Hints>& given, bool minimises) {
        QVERIFY(given.has_value());
        const motif::Hints& hints = *given;
        QVERIFY(!offers(hints, motif::kResize));
        QVERIFY(!offers(hints, motif::kMaximise));
        QVERIFY(!offers(hints, motif::kResizeHandles, true));
        QVERIFY(!offers(hints, motif::kMaximiseButton, true));
        QVERIFY(offers(hints, motif::kMove));
        QVERIFY(offers(hints, motif::kClose));
        QCOMPARE(offers(hints, motif::kMinimise), minimises);
        QVERIFY(offers(hints, motif::kTitle, true));
    }

  private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void init() {
        // The dialogs are built on the window and the program on both, so cleanup() destroys them
        // in the opposite order.
        window_ = std::make_unique<MainWindow>();
        dialogs_ = std::make_unique<QtDialogs>(*window_);
        program_ = std::make_unique<Program>(*window_, *dialogs_);
        program_->start(std::nullopt);
        // The hints are read from the X server, so the tests begin only once the window is shown
        // there.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        program_.reset();
        dialogs_.reset();
        window_.reset();
    }

    void theMainWindowMovesMinimisesAndClosesButNeitherResizesNorMaximises() {
        verifyFixedSize(motifHintsOf(window_.get()), true);
    }

    void theSplitPromptAndTheMessageBoxDoNeitherEither() {
        std::optional<motif::Hints> prompt, box;
        // Set up before askLineWidth(), which blocks until the prompt closes. The hints have to be
        // read while the prompt still exists; closing it lets the call return. Should the callback
        // never run, `prompt` stays empty and the check below fails.
        whenModal([&prompt](QWidget* modal) {
            prompt = motifHintsOf(modal);
            modal->close();
        });
        (void)dialogs_->askLineWidth();
        verifyFixedSize(prompt, false);
        whenModal([&box](QWidget* modal) {
            box = motifHintsOf(modal);
            modal->close();
        });
        dialogs_->showMessage(QStringLiteral("Ошибка"), QStringLiteral("Ошибка чтения"));
        verifyFixedSize(box, false);
    }
};

QTEST_MAIN(WindowManagerHintsTest)
#include "window_manager_hints_test.moc"
