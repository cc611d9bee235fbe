// The bundled charsets are found from the program's folder, installed or in a build tree.

#include "ui/window/charset_folder.hpp"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vexlora::ui;

// Builds a throwaway folder tree for each data row and checks which charset folder
// bundledCharsetFolder reports for a program folder inside it. The rows hold paths relative to
// that tree, so the test body makes the expected path absolute; an empty one means that nothing
// may be found.
class CharsetFolderTest : public QObject {
    Q_OBJECT

  private slots:
    void foundBesideTheProgram_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("found");
        QTest::newRow("installed")
            << QStringList{"usr/bin", "usr/share/vexlora/charsets"} << "usr/bin"
            << "usr/share/vexlora/charsets";
        QTest::newRow("build tree")
            << QStringList{"build/app", "build/packaging/charsets"} << "build/app"
            << "build/packaging/charsets";
        // Both candidate folders exist here, so this row alone fixes which of them is preferred.
        QTest::newRow("installed wins")
            << QStringList{"p/bin", "p/share/vexlora/charsets", "p/packaging/charsets"} << "p/bin"
            << "p/share/vexlora/charsets";
        QTest::newRow("neither") << QStringList{"opt/bin", "opt/charsets"} << "opt/bin"
                                 << "";
        QTest::newRow("a file of that name")
            << QStringList{"usr/bin", "usr/share/vexlora"} << "usr/bin"
            << "";
    }
    void foundBesideTheProgram() {
        QFETCH(QStringList, folders);
        QFETCH(QString, program);
        QFETCH(QString, found);
        QTemporaryDir root;
        for (const QString& folder : folders)
            QVERIFY(QDir(root.path()).mkpath(folder));
        // This row creates only usr/share/vexlora, then puts a plain file where the charsets
        // folder would be: a matching name is not enough, it has to be a folder.
        if (QTest::currentDataTag() == QByteArrayLiteral("a file of that name")) {
            QFile file(root.filePath("usr/share/vexlora/charsets"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString expected = found.isEmpty() ? QString() : root.filePath(found);
        QCOMPARE(bundledCharsetFolder(root.filePath(program)), expected);
    }
};

QTEST_APPLESS_MAIN(CharsetFolderTest)
#include "charset_folder_test.moc"
