// Texts larger than the memory there is: loading, pasting and refreshing show a
// message and leave both panes and the table as they were; nothing aborts. The
// process's address space is bounded for each case (not under AddressSanitizer,
// which needs far more address space than any bound would leave).

#include "program_fixture.hpp"

#include "ui/loop/text_loading.hpp"
#include "ui/text_field/ansi_qstring.hpp"
#include "ui/text_field/clipboard_bytes.hpp"
#include "ui/text_field/line_field.hpp"

#include "core/decode/decode.hpp"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <fstream>
#include <sstream>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBoundable = false;
#else
constexpr bool kBoundable = true;
#endif

// The process's address space now, from /proc.
std::size_t addressSpace() {
    // The file is read word by word up to the number after "VmSize:", which counts KiB; the shift
    // turns 2048 into 2097152 bytes. The result is 0 if the field is not found.
    std::ifstream status("/proc/self/status");
    std::string field;
    std::size_t kib = 0;
    while (status >> field)
        if (field == "VmSize:" && status >> kib)
            break;
    return kib << 10;
}

// Leaves `room` bytes of address space to the process while it lives.
class AddressSpaceBound {
  public:
    // The room is counted from the size the process has now, so whatever a test allocated
    // beforehand does not use it up. Only the soft limit is lowered: an unprivileged process may
    // raise that again, but not a hard limit.
    explicit AddressSpaceBound(std::size_t room) {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit bound = saved_;
        bound.rlim_cur = addressSpace() + room;
        setrlimit(RLIMIT_AS, &bound);
    }
    ~AddressSpaceBound() { setrlimit(RLIMIT_AS, &saved_); }

  private:
    rlimit saved_{};
};

constexpr std::size_t kMiB = std::size_t{1} << 20;

} // namespace

// Each case builds its fixture and large texts first, lowers the limit in an inner block around
// the one action under test, and checks the result after the block, when there is memory for the
// comparisons again.
class OutOfMemoryTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    void init() {
        if (!kBoundable)
            QSKIP("AddressSanitizer needs an unbounded address space");
    }

    void loadingAFileLargerThanMemoryShowsTheErrorAndChangesNothing() {
        const std::string path = dir_.filePath("large.txt").toStdString();
        {
            // The inner block closes the file, so all 120 MiB are written out before it is loaded.
            std::ofstream file(path, std::ios::binary);
            const std::string block(kMiB, 'x');
            for (int i = 0; i < 120; ++i)
                file << block;
        }
        ProgramFixture f;
        f.window.setInputText("kept");
        // Changes the table from its initial state, so that the check of entry 10 shows a failed
        // load leaves the table alone.
        f.command(CommandId::BlankControls);
        {
            // Room for one copy of the 120 MiB file but not for two, which would need 240 MiB.
            const AddressSpaceBound bound(180 * kMiB);
            loadTextFile(f.app(), path);
        }
        QCOMPARE(f.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(f.dialogs.messages.front().title, QStringLiteral("error"));
        QCOMPARE(f.window.inputText(), AnsiText("kept"));
        QCOMPARE(f.window.outputText(), AnsiText("kept"));
        QCOMPARE(f.app().session.table().entries[10], AnsiText(" "));
    }

    void pastingMoreThanMemoryShowsTheMessageAndChangesNothing() {
        ProgramFixture f;
        f.window.setInputText("kept");
        f.pane("InputPane")->setFocus();
        // The clipboard takes ownership of the object. Its 120 MiB exist before the bound is set
        // and so do not count against the room.
        QApplication::clipboard()->setMimeData(
            new AnsiMimeData(AnsiText(120 * kMiB, 'p'), toPaneClipboardText));
        {
            // One further copy of the text fits into 160 MiB, a second does not.
            const AddressSpaceBound bound(160 * kMiB);
            f.command(CommandId::Paste);
        }
        QCOMPARE(f.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(f.dialogs.messages.front().text, QStringLiteral("Недостаточно памяти"));
        QCOMPARE(f.window.inputText(), AnsiText("kept"));
        // Frees the large text, which would otherwise stay with the application through the tests
        // that follow.
        QApplication::clipboard()->clear();
    }

    // The input holds no "b" yet, so the 70 MiB entry costs the output nothing until the key is
    // typed. Each "a" needs an output of little more than 1 MiB, which fits into the 40 MiB of
    // room; the "b" does not and is removed again.
    void aKeyWhoseOutputCannotBeMadeIsTakenBackAlone() {
        ProgramFixture f;
        f.window.setInputText(AnsiText(kMiB, 'k'));
        f.command(CommandId::IdentitySet);
        // One "b" would bring 70 MiB into the output.
        QVERIFY(f.app().session.changeTable(
            [](SubstitutionTable& table) { setEntry(table, 'b', AnsiText(70 * kMiB, 'B')); }));
        TextPane* input = f.pane("InputPane");
        input->setFocus();
        input->setCaret(0);
        {
            const AddressSpaceBound bound(40 * kMiB);
            typeText(input, QStringLiteral("aab"));
        }
        QCOMPARE(f.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(f.dialogs.messages.front().text, QStringLiteral("Недостаточно памяти"));
        QCOMPARE(f.window.inputText(), "aa" + AnsiText(kMiB, 'k'));
        QCOMPARE(f.window.outputText(), "aa" + AnsiText(kMiB, 'k'));
        // The keystrokes before it stay one step of typing.
        input->undo();
        QCOMPARE(f.window.inputText(), AnsiText(kMiB, 'k'));
        QCOMPARE(f.window.outputText(), AnsiText(kMiB, 'k'));
    }

    void aWidthWhoseOutputWouldNotFitIsRefusedAndTheWindowKeepsShowingTheOldOne() {
        ProgramFixture f;
        const AnsiText large(48 * kMiB, 'w');
        f.window.setInputText(large);
        f.command(CommandId::IdentitySet);
        f.slider()->setValue(5);
        // Two bytes of line break for every five of text make about 67 MiB of the 48, which is
        // made before the bound is set.
        const AnsiText cut = wrapLines(large, 5);
        QCOMPARE(f.window.outputText(), cut);
        // Width 1 would triple the output: 144 MiB.
        QString titleBehindTheMessage;
        int sliderBehindTheMessage = -1;
        // Runs while the message is up. The title and the slider must be back at 5 by then, not
        // only after the message is closed.
        f.dialogs.whileShown = [&] {
            titleBehindTheMessage = f.window.windowTitle();
            sliderBehindTheMessage = f.slider()->value();
        };
        {
            // Less than the 144 MiB that width 1 needs, so the new output cannot be made while the
            // old one is still held.
            const AddressSpaceBound bound(100 * kMiB);
            f.slider()->setValue(1);
        }
        QCOMPARE(titleBehindTheMessage, QStringLiteral("Vexlora 1.3, w:5"));
        QCOMPARE(sliderBehindTheMessage, 5);
        QCOMPARE(f.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(f.dialogs.messages.front().text, QStringLiteral("Недостаточно памяти"));
        QCOMPARE(f.slider()->value(), 5);
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Vexlora 1.3, w:5"));
        QCOMPARE(f.window.outputText(), cut);
    }

    void aCellEditWhoseOutputCannotBeMadeIsTakenBack() {
        ProgramFixture f;
        const AnsiText large(64 * kMiB, 'k');
        f.window.setInputText(large);
        f.command(CommandId::IdentitySet);
        auto* cell = qobject_cast<LineField*>(f.window.control(107));
        cell->setFocus();
        // With the caret behind the existing "k" the typed one is added to it, giving "kk" and an
        // output of 128 MiB.
        cell->editable().setCaret(1, false);
        // A second "k" in the cell of "k" would double the output.
        {
            const AddressSpaceBound bound(40 * kMiB);
            typeText(cell, QStringLiteral("k"));
        }
        QCOMPARE(f.dialogs.messages.size(), std::size_t{1});
        QCOMPARE(f.app().session.table().entries['k'], AnsiText("k"));
        // The cell's shown text may be put back in a later pass of the event loop, so this check
        // waits, whereas the table has to be right at once.
        QTRY_COMPARE(f.window.cellText('k'), AnsiText("k"));
        QCOMPARE(f.pane("OutputPane")->text().size(), large.size());
    }
};

QTEST_MAIN(OutOfMemoryTest)
#include "out_of_memory_test.moc"
