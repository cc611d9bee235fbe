// Large and odd texts reach the panes exactly, decode, wrap, scroll and paint.
// The sizes are small enough for the tests; the window benchmark's --odd-texts
// measures the large ones.

#include "ink.hpp"
#include "program_fixture.hpp"

#include "ui/loop/text_loading.hpp"

#include "core/decode/decode.hpp"
#include "core/files/loader.hpp"

#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <fstream>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;

class LargeTextTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    void oddTextsLoadDecodeWrapAndScroll_data() {
        QTest::addColumn<QByteArray>("bytes");
        QRandomGenerator random(42);
        QByteArray noise(512 * 1024, '\0');
        for (char& c : noise)
            c = static_cast<char>(random.bounded(256));
        QByteArray controls(1024 * 1024, '\0');
        for (char& c : controls)
            c = static_cast<char>(random.bounded(1, 32));
        QTest::newRow("random bytes") << noise;
        QTest::newRow("one long line") << QByteArray(256 * 1024, 'w');
        QTest::newRow("only control bytes") << controls;
    }
    void oddTextsLoadDecodeWrapAndScroll() {
        QFETCH(QByteArray, bytes);
        const std::string path = dir_.filePath("odd.bin").toStdString();
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        ProgramFixture f;
        f.command(CommandId::LowerLayout);
        loadTextFile(f.app(), path);
        const AnsiText input(loadedText(f.app().session.table(), bytes.toStdString()).view());
        QCOMPARE(f.window.inputText(), input);
        QCOMPARE(f.window.outputText(), decodeText(f.app().session.table(), input));
        QWidget* output = f.pane("OutputPane")->viewport();
        // Its first lines are drawn across the pane...
        const Ink unwrapped = inkIn(output);
        QVERIFY2(unwrapped.columns > output->width() / 2,
                 qPrintable(QString::number(unwrapped.columns)));

        f.slider()->setValue(80);
        QCOMPARE(f.window.outputText(), wrapLines(decodeText(f.app().session.table(), input), 80));
        QScrollBar* bar = f.pane("OutputPane")->verticalScrollBar();
        bar->setValue(bar->maximum());
        // ...and wrapped, scrolled to the end, its last ones line under line (the
        // glyphs ink about half of a line's height).
        const Ink wrapped = inkIn(output);
        QVERIFY2(wrapped.rows > output->height() / 4, qPrintable(QString::number(wrapped.rows)));
        f.slider()->setValue(0);
        QCOMPARE(f.window.outputText(), decodeText(f.app().session.table(), input));
        QVERIFY(f.dialogs.messages.empty());
    }
};

QTEST_MAIN(LargeTextTest)
#include "large_text_test.moc"
