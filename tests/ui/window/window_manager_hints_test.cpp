// What the fixed-size windows offer an X11 window manager: their Motif hints
// keep moving, minimising and closing, and take resizing and maximising away.

#include "ui/loop/event_loop.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/main_window.hpp"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace vexlora;
using namespace vexlora::ui;

namespace {

constexpr std::uint32_t kFunctionsGiven = 1U << 0;
constexpr std::uint32_t kDecorationsGiven = 1U << 1;
constexpr std::uint32_t kAllBut = 1U << 0;
constexpr std::uint32_t kResize = 1U << 1;
constexpr std::uint32_t kMove = 1U << 2;
constexpr std::uint32_t kMinimise = 1U << 3;
constexpr std::uint32_t kMaximise = 1U << 4;
constexpr std::uint32_t kClose = 1U << 5;
constexpr std::uint32_t kResizeHandles = 1U << 2;
constexpr std::uint32_t kTitle = 1U << 3;
constexpr std::uint32_t kMaximiseButton = 1U << 6;

struct MotifHints {
    bool present = false;
    std::uint32_t flags = 0;
    std::uint32_t functions = 0;
    std::uint32_t decorations = 0;
};

// The window's _MOTIF_WM_HINTS as the X server holds them.
MotifHints motifHintsOf(const QWidget* window) {
    xcb_connection_t* connection =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const char name[] = "_MOTIF_WM_HINTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name),
                              nullptr),
        &std::free);
    if (atom == nullptr)
        return {};
    const auto id = static_cast<xcb_window_t>(window->winId());
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, atom->atom, atom->atom, 0, 5), nullptr),
        &std::free);
    if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 20)
        return {};
    std::array<std::uint32_t, 5> values{};
    std::memcpy(values.data(), xcb_get_property_value(reply.get()), sizeof values);
    return {true, values[0], values[1], values[2]};
}

// Whether the hints offer `function` (a function bit, or with `decoration` a
// decoration bit), reading "all but" fields as the window manager does.
bool offers(const MotifHints& hints, std::uint32_t bit, bool decoration = false) {
    const std::uint32_t field = decoration ? hints.decorations : hints.functions;
    if (!(hints.flags & (decoration ? kDecorationsGiven : kFunctionsGiven)))
        return true;
    return (field & kAllBut) ? !(field & bit) : (field & bit) != 0;
}

// Runs `look` on the modal window as soon as it is shown, then closes it.
void whenModal(std::function<void(QWidget*)> look) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        look(modal);
        modal->close();
    });
    poll->start(10);
}

} // namespace

class WindowManagerHintsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<QtDialogs> dialogs_;
    std::unique_ptr<Program> program_;

    static void verifyFixedSize(const MotifHints& hints, bool minimises) {
        QVERIFY(hints.present);
        QVERIFY(!offers(hints, kResize));
        QVERIFY(!offers(hints, kMaximise));
        QVERIFY(!offers(hints, kResizeHandles, true));
        QVERIFY(!offers(hints, kMaximiseButton, true));
        QVERIFY(offers(hints, kMove));
        QVERIFY(offers(hints, kClose));
        QCOMPARE(offers(hints, kMinimise), minimises);
        QVERIFY(offers(hints, kTitle, true));
    }

  private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void init() {
        window_ = std::make_unique<MainWindow>();
        dialogs_ = std::make_unique<QtDialogs>(*window_);
        program_ = std::make_unique<Program>(*window_, *dialogs_);
        program_->start(std::nullopt);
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
        MotifHints prompt, box;
        whenModal([&prompt](QWidget* modal) { prompt = motifHintsOf(modal); });
        (void)dialogs_->askLineWidth();
        verifyFixedSize(prompt, false);
        whenModal([&box](QWidget* modal) { box = motifHintsOf(modal); });
        dialogs_->showMessage(QStringLiteral("Ошибка"), QStringLiteral("Ошибка чтения"));
        verifyFixedSize(box, false);
    }
};

QTEST_MAIN(WindowManagerHintsTest)
#include "window_manager_hints_test.moc"
