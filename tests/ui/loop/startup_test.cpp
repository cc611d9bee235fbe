// The program as started from a command line: run() with its own QApplication,
// watched from inside its loop and then closed.

#include "ui/loop/event_loop.hpp"
#include "ui/window/font_list_reading.hpp"
#include "ui/window/main_window.hpp"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>

using namespace vexlora;
using namespace vexlora::ui;

namespace {

// Called as each QApplication is made, before run() goes on.
std::function<void()> whenApplicationStarts;

// Qt calls this from inside the QApplication constructor. The function is empty outside
// runProgram(), hence the test before the call.
void callWhenApplicationStarts() {
    if (whenApplicationStarts)
        whenApplicationStarts();
}

// The input is read when the window is first found visible. Messages are kept in order as
// "title/text", and a nonzero result of run() is added as "exit code n", so an empty list means an
// undisturbed run.
struct Seen {
    AnsiText input;
    QStringList messages;
    QString style;
};

// Runs the program on these arguments and closes it once its window is up;
// what it showed meanwhile is returned.
Seen runProgram(QStringList arguments) {
    Seen seen;
    // run() blocks until the program ends, so the watching has to be set up from within: the timer
    // is made once the application exists and ticks in the program's own loop.
    whenApplicationStarts = [&seen] {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
            // A modal box is dealt with before the window is looked for, because the program waits
            // in it. Closing it lets the program go on, and a later tick finds the window.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen.messages.push_back(box->windowTitle() + u'/' + box->text());
                box->done(0);
                return;
            }
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<MainWindow*>(widget);
                if (window == nullptr || !window->isVisible())
                    continue;
                // Stopped before the window is closed, so that no further tick reads or closes it
                // again. The timer is running its own slot here and can only be deleted later.
                poll->stop();
                poll->deleteLater();
                seen.input = window->inputText();
                seen.style = QApplication::style()->name();
                window->close();
            }
        });
        poll->start(10);
    };
    arguments.prepend(QStringLiteral("vexlora"));
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    // The pointers lead into the byte arrays, which are complete by now and outlive run(); Qt
    // needs argv for as long as the application exists.
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    // C programs may expect a null pointer after the last argument. It is not part of the count
    // passed to run().
    argv.push_back(nullptr);
    const int code = run(static_cast<int>(arguments.size()), argv.data());
    // The function holds a reference to the local result, so it must be gone before this returns.
    whenApplicationStarts = nullptr;
    if (code != 0)
        seen.messages.push_back(QStringLiteral("exit code %1").arg(code));
    return seen;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    void initTestCase() {
        // Registered once for all runs, before the first application is made.
        qAddPreRoutine(callWhenApplicationStarts);
        // No "scrolly.txt" here.
        QVERIFY(QDir::setCurrent(dir_.path()));
        std::ofstream(dir_.filePath("notes.txt").toStdString()) << "loaded";
    }

    // Qt takes a launcher's startup id out of the environment while it connects,
    // and the font list's reading alongside would read the environment meanwhile.
    void theFontListIsReadAlongsideOnlyWhenQtLeavesTheEnvironmentAsItIs() {
        {
            FontListReading reading;
            QVERIFY(reading.reading());
            reading.wait();
            QVERIFY(!reading.reading());
        }
        for (const char* variable : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
            // The variable needs to be set only while the object is constructed, which is when it
            // decides whether to read alongside. Unsetting it at once keeps it from the tests that
            // follow.
            qputenv(variable, "launcher-1");
            const FontListReading reading;
            qunsetenv(variable);
            QVERIFY2(!reading.reading(), variable);
        }
    }

    void theFirstParameterIsTakenAfterQtsOwnOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("style");
        QTest::newRow("file alone") << QStringList{"notes.txt"} << "";
        QTest::newRow("-style and its value first")
            << QStringList{"-style", "windows", "notes.txt"} << "windows";
        QTest::newRow("-style=value first")
            << QStringList{"-style=windows", "notes.txt"} << "windows";
        QTest::newRow("-platform first")
            << QStringList{"-platform", "offscreen", "notes.txt"} << "";
        // There is no "other.txt", so loading it as well would add an error message and fail the
        // test.
        QTest::newRow("only the first parameter counts")
            << QStringList{"-style", "windows", "notes.txt", "other.txt"} << "windows";
    }
    void theFirstParameterIsTakenAfterQtsOwnOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, style);
        const Seen seen = runProgram(arguments);
        QCOMPARE(seen.messages, QStringList());
        QCOMPARE(seen.input, AnsiText("loaded"));
        // An empty style in the data means that the row does not check it.
        if (!style.isEmpty())
            QCOMPARE(seen.style, style);
    }

    // The options are taken out first, so the message names the file and not "-style".
    void aMissingFileIsStillReported() {
        const Seen seen = runProgram({"-style", "windows", "absent.txt"});
        QCOMPARE(seen.messages, QStringList{"error/Error reading\nabsent.txt"});
        QCOMPARE(seen.input, AnsiText());
    }
};

// No application is made here, because run() makes its own and a process can have only one at a
// time.
QTEST_APPLESS_MAIN(StartupTest)
#include "startup_test.moc"
