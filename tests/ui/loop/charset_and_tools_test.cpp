// The commands behind dialogs: saving and opening charsets, splitting the
// input, and the table and capitalisation commands.

#include "ink.hpp"
#include "program_fixture.hpp"

#include "support/fifo_writer.hpp"
#include "ui/text_field/line_field.hpp"

#include "core/decode/decode.hpp"
#include "core/files/charset.hpp"
#include "core/files/file_io.hpp"
#include "core/files/file_io_internal.hpp"
#include "core/tools/tools.hpp"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;
using vexlora::test::openFifoForWriting;

namespace {

// A missing file and an empty one both give an empty array, so tests compare the result with bytes
// they expect to find, never with nothing.
[[nodiscard]] QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first read gives one line, the next fails as a bad disk would.
int callCount = 0;
// Stands in for the read call behind `file_io_internal::readCall`. Seven bytes are exactly
// "065=Z\r\n", so the caller holds one complete entry before the failure. `callCount` must be back
// at 0 before each use, or the first call already fails.
ssize_t ioErrorAfterAFirstLine(int fd, void* buffer, std::size_t count) {
    if (callCount++ == 0)
        return ::read(fd, buffer, std::min<std::size_t>(count, 7));
    // Follows the convention of read(2): -1 with the cause in errno.
    errno = EIO;
    return -1;
}

} // namespace

// Each test queues the answers its dialogs will give, runs a command, then checks the recorded
// messages, the session's table, the cells and the panes. The program is rebuilt for every data
// row, so each starts from the identity table. The directory lives as long as the class does, so
// files made by one test are still there for the next, and a test that reuses a name has to allow
// for that.
class CharsetAndToolsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<ProgramFixture> f_;

    // Dialog answers are byte strings in the file system's encoding, while QFile takes the QString
    // from `dir_.filePath`; this converts the one to the other.
    [[nodiscard]] std::string path(const QString& name) const {
        return QFile::encodeName(dir_.filePath(name)).toStdString();
    }

  private slots:
    // Qt Test calls this before every data row, not just once per test function, and `cleanup`
    // after each.
    void init() { f_ = std::make_unique<ProgramFixture>(); }
    void cleanup() { f_.reset(); }

    // An extension other than .charset is kept and added to, not replaced: "table.txt" becomes
    // "table.txt.charset". "names.CharSet" already counts as having it and keeps its capitals.
    void saveAppendsTheExtensionUnlessPresentInAnyCase_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "table"
                               << "table.charset";
        QTest::newRow("other extension") << "table.txt"
                                         << "table.txt.charset";
        QTest::newRow("mixed case") << "names.CharSet"
                                    << "names.CharSet";
        QTest::newRow("cyrillic") << "набор"
                                  << "набор.charset";
    }
    void saveAppendsTheExtensionUnlessPresentInAnyCase() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        // The answer has to be queued before the command runs, because the dialog asks for it
        // during the command.
        f_->dialogs.saveNames.push_back(path(chosen));
        f_->command(CommandId::SaveCharset);
        QVERIFY(f_->dialogs.messages.empty());
        const QByteArray saved = contentsOf(dir_.filePath(written));
        // `std::get` throws if `writeCharset` reports a failure instead of text, so the expected
        // side is known to be a real file image.
        QCOMPARE(saved,
                 QByteArray::fromStdString(std::get<AnsiText>(writeCharset(identityTable()))));
        // Spelled out by hand, so that a mistake in `writeCharset` cannot hide by appearing on
        // both sides of the comparison above. A line is a three-digit decimal code, "=", the entry
        // and CRLF.
        QVERIFY(saved.startsWith("000={0}\r\n001=\x01\r\n"));
        // Code 10 is itself a line break and would end its own line if written raw, hence the
        // escape.
        QVERIFY(saved.contains("\r\n010=[10]\r\n"));
    }

    void saveReplacesWithoutAskingAndCancelDoesNothing() {
        const QString target = dir_.filePath("old.charset");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // With no name queued the dialog counts as cancelled, and the three bytes already in the
        // file must survive.
        f_->command(CommandId::SaveCharset); // cancelled: no answer
        QCOMPARE(contentsOf(target), QByteArray("old"));
        f_->dialogs.saveNames.push_back(path("old.charset"));
        f_->command(CommandId::SaveCharset);
        QCOMPARE(contentsOf(target).size(),
                 std::get<AnsiText>(writeCharset(identityTable())).size());
        QVERIFY(f_->dialogs.messages.empty());
    }

    void saveFailuresNameTheFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("cannot create") << "no such folder/t"
                                       << "Ошибка создания файла\n";
        QTest::newRow("cannot write") << "full.charset"
                                      << "Ошибка записи файла\n";
    }
    // The expected name is the one after the extension is added: the answer "no such folder/t" is
    // reported as "t.charset" in that folder. "full.charset" already has it and stays as it is.
    void saveFailuresNameTheFile() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        // A link is written through, so this one fills a full device.
        QVERIFY(QFile::exists(dir_.filePath("full.charset")) ||
                QFile::link("/dev/full", dir_.filePath("full.charset")));
        f_->dialogs.saveNames.push_back(path(name));
        f_->command(CommandId::SaveCharset);
        QCOMPARE(f_->dialogs.messages.size(), 1u);
        QCOMPARE(f_->dialogs.messages[0].title, QStringLiteral("Ошибка"));
        const QString shown =
            QFile::decodeName(QByteArray::fromStdString(withCharsetExtension(path(name))));
        QCOMPARE(f_->dialogs.messages[0].text, text + shown);
    }

    // Each row names the code whose entry would not survive being written and read again. An empty
    // `entry` marks the row that types into the cell instead of setting the table directly.
    void saveRefusesATableTheFileWouldNotGiveBack_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("text");
        // Typed into its cell, "[10]" would read back as a line break.
        QTest::newRow("typed escape") << 10 << QByteArray() << "Ошибка записи кода 10\n";
        QTest::newRow("line break") << 65 << QByteArray("a\r\nb") << "Ошибка записи кода 65\n";
        // The length is given because a plain C string would stop at the NUL and leave just "a".
        QTest::newRow("NUL") << 200 << QByteArray("a\0b", 3) << "Ошибка записи кода 200\n";
    }
    void saveRefusesATableTheFileWouldNotGiveBack() {
        QFETCH(int, code);
        QFETCH(QByteArray, entry);
        QFETCH(QString, text);
        if (entry.isEmpty()) {
            LineField* cell = f_->cell(code);
            cell->setFocus();
            cell->selectAll();
            QTest::keyClicks(cell, QStringLiteral("[10]"));
            QCOMPARE(f_->app().session.table().entries[code], AnsiText("[10]"));
        } else {
            // Goes past the cell and puts the raw bytes straight into the session's table.
            QVERIFY(f_->app().session.changeTable([&](SubstitutionTable& table) {
                setEntry(table, static_cast<unsigned char>(code), entry.toStdString());
            }));
        }
        // A folder of its own, since the count of files at the end would be upset by what other
        // tests leave in `dir_`.
        const QTemporaryDir folder;
        const QString target = folder.filePath("kept.charset");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        f_->dialogs.saveNames.push_back(QFile::encodeName(target).toStdString());
        f_->command(CommandId::SaveCharset);
        QCOMPARE(f_->dialogs.messages.size(), 1u);
        QCOMPARE(f_->dialogs.messages[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(f_->dialogs.messages[0].text, text + target);
        QCOMPARE(contentsOf(target), QByteArray("old"));
        // Hidden files are counted too, so a temporary file left beside the target by the refused
        // save would make this 2.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Saves the identity table, changes one entry, then opens the saved file. The table and cells
    // change at once, but the output keeps the text made with the old entry until the focus moves
    // to the input.
    void openSetsTheTableAndLeavesTheRefreshToTheFocus() {
        f_->window.setInputText("AB");
        f_->dialogs.saveNames.push_back(path("saved"));
        f_->command(CommandId::SaveCharset);
        f_->command(CommandId::UpperLayout);
        LineField* cell = f_->cell(65);
        cell->setFocus();
        cell->selectAll();
        QTest::keyClicks(cell, QStringLiteral("Qq"));
        QCOMPARE(f_->window.outputText(), AnsiText("QqB"));

        f_->dialogs.openNames.push_back(path("saved.charset"));
        f_->command(CommandId::OpenCharset);
        QCOMPARE(f_->app().session.table().entries, identityTable().entries);
        QCOMPARE(f_->shown(65), QStringLiteral("A"));
        QCOMPARE(f_->shown(0), QStringLiteral("{0}"));
        // Still the result of A giving "Qq", although the cell for 65 already shows "A".
        QCOMPARE(f_->window.outputText(), AnsiText("QqB"));
        f_->pane("InputPane")->setFocus();
        QCOMPARE(f_->window.outputText(), AnsiText("AB"));
    }

    void aHugeEntryIsEditedWholeInItsCell() {
        const AnsiText huge(10'000'000, 'h');
        QFile file(dir_.filePath("huge.charset"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("065=");
        file.write(huge.data(), static_cast<qint64>(huge.size()));
        file.write("\r\n066=b\r\n");
        file.close();
        f_->dialogs.openNames.push_back(path("huge.charset"));
        f_->command(CommandId::OpenCharset);
        QVERIFY(f_->app().session.table().entries[65] == huge);
        QVERIFY(f_->window.cellText(65) == huge);
        QCOMPARE(f_->window.cellText(66), AnsiText("b"));
        // Inside its frame the cell is written across, where one letter would ink its left half.
        const auto inkedHalves = [](QWidget* cell) {
            const QRect inside = cell->rect().adjusted(1, 1, -1, -1);
            const int half = inside.width() / 2;
            return std::pair{inkIn(cell, inside.adjusted(0, 0, -half, 0)).columns > 0,
                             inkIn(cell, inside.adjusted(half, 0, 0, 0)).columns > 0};
        };
        QCOMPARE(inkedHalves(f_->cell(65)), std::pair(true, true));
        QCOMPARE(inkedHalves(f_->cell(66)), std::pair(true, false));
        // Typing at the end of the cell sets the whole entry.
        LineField* cell = f_->cell(65);
        cell->setFocus();
        // Without End the new letter would land wherever the cursor was when the cell got the
        // focus.
        QTest::keyClick(cell, Qt::Key_End);
        QTest::keyClicks(cell, "!");
        QVERIFY(f_->app().session.table().entries[65] == huge + "!");
        f_->window.setInputText("AB");
        f_->command(CommandId::IdentitySet);
        QCOMPARE(f_->shown(65), QStringLiteral("A"));
    }

    // Blanking the controls first makes the table differ from the identity one, so a failed open
    // that reset the table would show at code 9.
    void openFailureNamesTheFileAndKeepsTheTable() {
        f_->command(CommandId::BlankControls);
        const std::string missing = path("missing.charset");
        f_->dialogs.openNames.push_back(missing);
        f_->command(CommandId::OpenCharset);
        QCOMPARE(f_->dialogs.messages.size(), 1u);
        QCOMPARE(f_->dialogs.messages[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(f_->dialogs.messages[0].text,
                 QStringLiteral("Ошибка чтения\n") + QString::fromStdString(missing));
        QCOMPARE(f_->app().session.table().entries[9], AnsiText(" "));
    }

    void openReadsAFifoToItsEnd() {
        const QString fifo = dir_.filePath("pipe.charset");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The command reads the FIFO on this thread until the end of the data, so the writing has
        // to happen on another one. Closing the descriptor is what gives the reader its end of
        // file. The last line has no CRLF, and its entry must be taken all the same.
        std::thread writer([&] {
            // Comes once the reader holds the FIFO, however late that is.
            const int fd = openFifoForWriting(QFile::encodeName(fifo).toStdString());
            const std::string_view lines = "065=Z\r\n066=Y";
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t written = ::write(fd, lines.data(), lines.size());
                ::close(fd);
            }
        });
        f_->dialogs.openNames.push_back(path("pipe.charset"));
        f_->command(CommandId::OpenCharset);
        // Joined before any check: a failing QCOMPARE returns at once, and destroying a thread
        // that is still joinable ends the process.
        writer.join();
        QCOMPARE(f_->dialogs.messages.size(), 0u);
        QCOMPARE(f_->app().session.table().entries[65], AnsiText("Z"));
        QCOMPARE(f_->shown(66), QStringLiteral("Y"));
    }

    void openThatCannotReadToTheEndNamesTheFileAndKeepsTheTable_data() {
        QTest::addColumn<QString>("name");
        // Nobody writes to the FIFO: the window gives up instead of freezing.
        QTest::newRow("silent fifo") << "pipe.charset";
        QTest::newRow("read error midway") << "table.charset";
    }
    void openThatCannotReadToTheEndNamesTheFileAndKeepsTheTable() {
        QFETCH(QString, name);
        const QString file = dir_.filePath(name);
        // Earlier tests may have left either name behind, and mkfifo fails when the path exists.
        QFile::remove(file);
        if (name == "pipe.charset") {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("065=Z\r\n066=Y\r\n");
        }
        f_->command(CommandId::BlankControls);
        f_->dialogs.openNames.push_back(path(name));
        callCount = 0;
        // The hook is global, so it is put back right after the command and before the checks. A
        // check that failed first would return and leave later tests reading through the failing
        // call.
        const auto real = file_io_internal::readCall;
        if (name == "table.charset")
            file_io_internal::readCall = ioErrorAfterAFirstLine;
        f_->command(CommandId::OpenCharset);
        file_io_internal::readCall = real;
        QCOMPARE(f_->dialogs.messages.size(), 1u);
        QCOMPARE(f_->dialogs.messages[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(f_->dialogs.messages[0].text,
                 QStringLiteral("Ошибка чтения\n") + QString::fromStdString(path(name)));
        QCOMPARE(f_->app().session.table().entries[9], AnsiText(" "));
        // In the read error row "065=Z" arrived whole before the failure, yet nothing of it may
        // reach the table.
        QCOMPARE(f_->app().session.table().entries[65], AnsiText("A"));
        QCOMPARE(f_->shown(65), QStringLiteral("A"));
    }

    // The number is read from the front of the answer: leading blanks are skipped, "5x" counts as
    // 5, "0032" as decimal 32 and "$2" as hexadecimal. Width 3 cuts "abcdefg" into "abc", "def"
    // and "g", and the last piece gets its CRLF too. At 32 the text fits on one line and gains
    // just the CRLF.
    void splitCutsTheInputAtTheAnsweredWidth_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("3") << QByteArray("3") << QByteArray("abc\r\ndef\r\ng\r\n");
        QTest::newRow("preset 0032") << QByteArray("0032") << QByteArray("abcdefg\r\n");
        QTest::newRow("blank then 5") << QByteArray(" 5") << QByteArray("abcde\r\nfg\r\n");
        QTest::newRow("5x") << QByteArray("5x") << QByteArray("abcde\r\nfg\r\n");
        QTest::newRow("hexadecimal") << QByteArray("$2") << QByteArray("ab\r\ncd\r\nef\r\ng\r\n");
    }
    void splitCutsTheInputAtTheAnsweredWidth() {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, input);
        f_->window.setInputText("abcdefg");
        f_->dialogs.lineWidths.push_back(answer.toStdString());
        f_->command(CommandId::SplitLines);
        QVERIFY(f_->dialogs.messages.empty());
        QCOMPARE(QByteArray::fromStdString(f_->window.inputText()), input);
        // The command refreshes the output as well, and the identity table passes the split text
        // through unchanged.
        QCOMPARE(QByteArray::fromStdString(f_->window.outputText()), input);
    }

    // A cancelled dialog is an empty answer and is refused like a zero. The message quotes the
    // answer as typed; the Cyrillic row gives it in Windows-1251 bytes and expects it decoded.
    void splitRefusesAnAnswerBelowOne_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("cancelled") << QByteArray() << QStringLiteral("Введено:\n");
        QTest::newRow("letters") << QByteArray("abc") << QStringLiteral("Введено:\nabc");
        QTest::newRow("zero") << QByteArray("0") << QStringLiteral("Введено:\n0");
        QTest::newRow("negative") << QByteArray("-4") << QStringLiteral("Введено:\n-4");
        QTest::newRow("cyrillic") << QByteArray("\xE4\xE2\xE0") << QStringLiteral("Введено:\nдва");
    }
    void splitRefusesAnAnswerBelowOne() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        f_->window.setInputText("abcdefg");
        f_->dialogs.lineWidths.push_back(answer.toStdString());
        f_->command(CommandId::SplitLines);
        QCOMPARE(f_->dialogs.messages.size(), 1u);
        QCOMPARE(f_->dialogs.messages[0].title, QStringLiteral("Ошибка ввода"));
        QCOMPARE(f_->dialogs.messages[0].text, text);
        QCOMPARE(f_->window.inputText(), AnsiText("abcdefg"));
    }

    // The words row is Windows-1251 for "ПРИВЕТ МИР" and comes out as "ПриветМир": the space is
    // dropped and the capitals mark where words begin. The sentences row keeps its spaces and
    // lowers whatever does not start a sentence.
    void capitalisationWritesTheOutputUntilTheNextRefresh_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("sentences")
            << 10 << QByteArray("HELLO. wORLD! ok") << QByteArray("Hello. World! Ok");
        QTest::newRow("words") << 11 << QByteArray("\xCF\xD0\xC8\xC2\xC5\xD2 \xCC\xC8\xD0")
                               << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\xCC\xE8\xF0");
    }
    void capitalisationWritesTheOutputUntilTheNextRefresh() {
        QFETCH(int, command);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        // Width 3 tells the two outputs apart: the capitalised text appears unwrapped, while the
        // refresh wraps at 3.
        f_->slider()->setValue(3);
        f_->window.setInputText(input.toStdString());
        f_->command(static_cast<CommandId>(command));
        QCOMPARE(QByteArray::fromStdString(f_->window.outputText()), output);
        // Losing the focus refreshes the output from the input, which the command left alone, so
        // the original capitals return.
        f_->program.handle(Event::notificationOf(kInputPane, NotificationType::FocusLost));
        QCOMPARE(f_->window.outputText(), wrapLines(input.toStdString(), 3));
    }

    void capitalisationKeepsTheOutputsFirstVisibleLine_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("sentences") << 10;
        QTest::newRow("words") << 11;
    }
    void capitalisationKeepsTheOutputsFirstVisibleLine() {
        QFETCH(int, command);
        AnsiText text;
        for (int i = 0; i < 300; ++i)
            text += "LINE " + std::to_string(i) + ". next\r\n";
        f_->window.setInputText(text);
        f_->command(CommandId::IdentitySet);
        QScrollBar* bar = f_->pane("OutputPane")->verticalScrollBar();
        // A scroll bar clamps its value to its range, so the output must already hold the 300
        // lines or 40 would not be reached.
        bar->setValue(40);
        f_->command(static_cast<CommandId>(command));
        QCOMPARE(bar->value(), 40);
        QCOMPARE(f_->window.outputText(),
                 command == 10 ? capitaliseSentences(text) : capitaliseWords(text));
    }

    // The input of a new program is empty, and the text put straight into the output shows whether
    // either command wrote there.
    void capitalisationOfAnEmptyInputLeavesTheOutput() {
        f_->window.showOutput("left alone");
        f_->command(CommandId::CapitaliseSentences);
        f_->command(CommandId::CapitaliseWords);
        QCOMPARE(f_->window.outputText(), AnsiText("left alone"));
    }

    // Codes 1, 2 and 3 become the three letters, FD FE FF in Windows-1251. Code 0 shows the first
    // letter as well, and code 4, beyond the last letter, stays itself.
    void substitutionTakesTheFieldsText() {
        auto* field = f_->window.findChild<LineField*>("SubstitutionField");
        field->setFocus();
        field->selectAll();
        typeText(field, QStringLiteral("эюя"));
        f_->window.setInputText(AnsiText("\x01\x02\x03\x04"));
        f_->command(CommandId::Substitute);
        QCOMPARE(f_->shown(0), QStringLiteral("э"));
        QCOMPARE(f_->shown(1), QStringLiteral("э"));
        QCOMPARE(f_->shown(3), QStringLiteral("я"));
        QCOMPARE(f_->window.outputText(), AnsiText("\xFD\xFE\xFF\x04"));
    }
};

// The class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(CharsetAndToolsTest)
#include "charset_and_tools_test.moc"
