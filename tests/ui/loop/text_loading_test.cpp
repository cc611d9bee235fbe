// Loading text files: the start-up files, dropped files and failures.

#include "program_fixture.hpp"

#include "ui/loop/text_loading.hpp"

#include "core/decode/decode.hpp"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <fstream>
#include <unistd.h>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;

namespace {

// Binary mode and an explicit length keep NUL and line-break bytes as they are, and encodeName()
// gives the name in the file system's encoding.
void writeFile(const QString& path, std::string_view bytes) {
    std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sends a drag and drop of these files to the window; returns whether the drop was accepted.
bool drop(QWidget& window, const QStringList& paths, Qt::DropActions actions = Qt::CopyAction) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.push_back(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    const QPoint at(100, 100);
    // As in a real drag, the window sees the enter event first, and the drop is sent only if it
    // accepted that.
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &dropped);
    return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
}

} // namespace

// All tests share one temporary directory and make it the current one, because the program looks
// for "scrolly.txt" there when it starts.
class TextLoadingTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString startDir_;

    [[nodiscard]] QString path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void init() {
        startDir_ = QDir::currentPath();
        QVERIFY(dir_.isValid());
        QVERIFY(QDir::setCurrent(dir_.path()));
        // An earlier test may have left "scrolly.txt" as a file or as a directory. Whichever call
        // does not apply just fails; a leftover would be loaded by every fixture made afterwards.
        QFile::remove(path("scrolly.txt"));
        QDir(dir_.path()).rmdir("scrolly.txt");
    }
    // Leaves the temporary directory, so that it is not the current one when it is deleted.
    void cleanup() { QDir::setCurrent(startDir_); }

    void bytesArriveThroughTheCells_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("input");
        // The length 3 is given because the literal would otherwise end at its NUL.
        QTest::newRow("NUL becomes cell 0") << 4 << QByteArray("A\0B", 3) << QByteArray("A{0}B");
        // CR and LF bypass the cells: BlankControls makes entry 10 a space, yet the line breaks
        // arrive unchanged, while the TAB of the next row becomes a space.
        QTest::newRow("CR LF kept after BlankControls")
            << 5 << QByteArray("a\r\nb\rc\nd") << QByteArray("a\r\nb\rc\nd");
        QTest::newRow("TAB is a space after BlankControls")
            << 5 << QByteArray("a\tb") << QByteArray("a b");
        QTest::newRow("lower layout")
            << 8 << QByteArray("priwet") << QByteArray("\xEF\xF0\xE8\xE2\xE5\xF2");
    }
    // The preset is a CommandId given as a number. It has to run before the load, because the
    // file's bytes are replaced through the table on their way into the input. The output is that
    // input decoded once more, so a byte may pass the table twice.
    void bytesArriveThroughTheCells() {
        QFETCH(int, preset);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, input);
        writeFile(path("text.txt"), file.toStdString());
        ProgramFixture f;
        f.command(static_cast<CommandId>(preset));
        loadTextFile(f.app(), path("text.txt").toStdString());
        QCOMPARE(QByteArray::fromStdString(f.window.inputText()), input);
        QCOMPARE(f.window.outputText(), decodeText(f.app().session.table(), input.toStdString()));
        QVERIFY(f.dialogs.messages.empty());
    }

    // The output is empty before the load, so "kept" appearing there shows that an empty file
    // still causes a refresh.
    void anEmptyFileKeepsTheInputAndRefreshes() {
        writeFile(path("empty.txt"), "");
        ProgramFixture f;
        f.window.setInputText("kept");
        loadTextFile(f.app(), path("empty.txt").toStdString());
        QCOMPARE(f.window.inputText(), AnsiText("kept"));
        QCOMPARE(f.window.outputText(), AnsiText("kept"));
    }

    void unreadableFilesShowTheErrorBoxAndChangeNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.txt";
        QTest::newRow("directory") << "folder";
        QTest::newRow("no read permission") << "locked.txt";
    }
    void unreadableFilesShowTheErrorBoxAndChangeNothing() {
        QFETCH(QString, name);
        QDir(dir_.path()).mkdir("folder");
        writeFile(path("locked.txt"), "secret");
        // Only reading is taken away. Writing stays allowed, so a later row can write the file
        // again.
        QFile::setPermissions(path("locked.txt"), QFileDevice::WriteOwner);
        // Permissions do not stop root from reading, so the row would fail for no fault of the
        // program.
        if (name == "locked.txt" && ::geteuid() == 0)
            QSKIP("root reads any file");
        ProgramFixture f;
        f.window.setInputText("before");
        // Differs from the decoded input, so that an unwanted refresh after the failure would be
        // noticed.
        f.window.showOutput("shown");
        loadTextFile(f.app(), path(name).toStdString());
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].title, QStringLiteral("error"));
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Error reading\n") + path(name));
        QCOMPARE(f.window.inputText(), AnsiText("before"));
        QCOMPARE(f.window.outputText(), AnsiText("shown"));
    }

    void anyNameTheFileSystemAllowsLoads() {
        const QString name = path(QStringLiteral("текст с пробелом.txt"));
        writeFile(name, "ok");
        ProgramFixture f;
        loadTextFile(f.app(), QFile::encodeName(name).toStdString());
        QCOMPARE(f.window.inputText(), AnsiText("ok"));
        // No 260-byte limit: a path of about 600 bytes.
        const QString deep =
            path(QString(100, u'd') + u'/' + QString(100, u'e') + u'/' + QString(100, u'ф'));
        // Creates the parent directories only; the last part of the path is the file.
        QVERIFY(QDir().mkpath(QFileInfo(deep).path()));
        writeFile(deep, "deep");
        loadTextFile(f.app(), QFile::encodeName(deep).toStdString());
        QCOMPARE(f.window.inputText(), AnsiText("deep"));
        const QString missing = path(QStringLiteral("нет.txt"));
        loadTextFile(f.app(), QFile::encodeName(missing).toStdString());
        // The file's bytes are turned back into readable Cyrillic for the message.
        QCOMPARE(f.dialogs.messages.at(0).text, QStringLiteral("Error reading\n") + missing);
    }

    // The fixture's argument stands for the command line. A file that cannot be read gives its
    // message and does not keep "scrolly.txt" from being loaded after it.
    void startUpWithAMissingParameterThenScrolly() {
        writeFile(path("scrolly.txt"), "from scrolly");
        const std::string missing = path("nothing.txt").toStdString();
        ProgramFixture f(missing);
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text,
                 QStringLiteral("Error reading\n") + QString::fromStdString(missing));
        QCOMPARE(f.window.inputText(), AnsiText("from scrolly"));
        QCOMPARE(f.window.outputText(), AnsiText("from scrolly"));
    }

    // Both files are read, and the later text replaces the earlier one instead of being added to
    // it.
    void scrollyIsLoadedLast() {
        writeFile(path("scrolly.txt"), "scrolly");
        writeFile(path("first.txt"), "first");
        ProgramFixture f(path("first.txt").toStdString());
        QCOMPARE(f.window.inputText(), AnsiText("scrolly"));
    }

    // No message appears, unlike for a directory given by name, and the text of the first file
    // stays in the input.
    void scrollyIsSkippedSilentlyUnlessItHasBytes_data() {
        QTest::addColumn<bool>("asDirectory");
        QTest::newRow("empty file") << false;
        QTest::newRow("directory") << true;
    }
    void scrollyIsSkippedSilentlyUnlessItHasBytes() {
        QFETCH(bool, asDirectory);
        if (asDirectory)
            QDir(dir_.path()).mkdir("scrolly.txt");
        else
            writeFile(path("scrolly.txt"), "");
        writeFile(path("first.txt"), "first");
        ProgramFixture f(path("first.txt").toStdString());
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(f.window.inputText(), AnsiText("first"));
    }

    // The other two files are ignored, neither appended nor loaded in turn.
    void aDropOfThreeFilesLoadsTheFirst() {
        writeFile(path("one.txt"), "one");
        writeFile(path("two.txt"), "two");
        writeFile(path("three.txt"), "three");
        ProgramFixture f;
        QVERIFY(drop(f.window, {path("one.txt"), path("two.txt"), path("three.txt")}));
        QCOMPARE(f.window.inputText(), AnsiText("one"));
        QCOMPARE(f.window.outputText(), AnsiText("one"));
    }

    // The drag offers a move alone, so the window refuses it at the enter event and no drop
    // follows. Accepting a move could lead the source to delete its file.
    void onlyACopyDropIsTaken() {
        writeFile(path("one.txt"), "one");
        ProgramFixture f;
        QVERIFY(!drop(f.window, {path("one.txt")}, Qt::MoveAction));
        QCOMPARE(f.window.inputText(), AnsiText());
    }

    // Qt offers a drag to the child under the pointer if that child accepts drops, so a grid or
    // field that did would take files away from the window.
    void fieldsLeaveDropsToTheWindow() {
        ProgramFixture f;
        QVERIFY(!f.window.findChild<CellGrid*>()->acceptDrops());
        for (const int number : f.window.controlsInOrder())
            QVERIFY(!f.window.control(number)->acceptDrops());
    }
};

QTEST_MAIN(TextLoadingTest)
#include "text_loading_test.moc"
