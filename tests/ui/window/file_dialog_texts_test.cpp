// The charset dialogs' file list in Russian, whatever the locale the program
// runs in (the test runs in the C locale and in a Russian one), and room enough
// to show it.

#include "when_modal.hpp"

#include "ui/loop/event_loop.hpp"

#include "ui/window/dialogs.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/qt_translations.hpp"
#include "ui/window/russian_file_details.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QListView>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vexlora;
using namespace vexlora::ui;
using vexlora::ui::test::whenModal;

namespace {

// Opens the program's real open-file dialog on a prepared folder and reads back the texts and
// widths of its list and sidebar. The fixture fills that folder, makes it the current one and
// starts the program once for all tests. A dialog test queues its whenModal answer before asking
// for a file name, because that answer is what reads the dialog and then closes it. The answer
// leaves its findings in the test's local variables, which are checked after the dialog has gone.
const QDateTime kModified(QDate(2024, 3, 5), QTime(14, 7));

// A failed check here returns from this helper only: the test is marked as failed, but its caller
// runs on.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// kModified is in local time and is turned into seconds since the epoch, so the dialog should show
// 14:07 in whatever time zone the test runs. The two times are those of access and of
// modification.
void setModified(const QString& path) {
    const timespec time{static_cast<time_t>(kModified.toSecsSinceEpoch()), 0};
    const timespec times[2] = {time, time};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Must match what initTestCase creates: its size is the number of rows the waits expect by
// default, so an entry missing here would make them run out of time.
const QStringList kNames{"Папка.charset", "text.charset", "binary.charset", "big.charset"};

// The size, type and date of each entry in the list, by name.
QMap<QString, QStringList> detailsShown(const QTreeView& list) {
    QMap<QString, QStringList> rows;
    const QAbstractItemModel* shown = list.model();
    for (int row = 0; row < shown->rowCount(list.rootIndex()); ++row) {
        QStringList columns;
        for (int column = 0; column < 4; ++column)
            columns.push_back(shown->index(row, column, list.rootIndex()).data().toString());
        // The name becomes the key and leaves the row, so in the value 0 is the size, 1 the type
        // and 2 the date.
        rows.insert(columns.takeFirst(), columns);
    }
    return rows;
}

// Qt reads the folder, then each entry's details, on a thread of its own.
bool allRead(const QMap<QString, QStringList>& rows, qsizetype entries = kNames.size()) {
    // The type tells whether an entry's details have arrived, since a folder's size stays empty
    // even then.
    return rows.size() == entries &&
           std::all_of(rows.cbegin(), rows.cend(),
                       [](const QStringList& details) { return !details[1].isEmpty(); });
}

// The texts of the list's details and of the sidebar's places that do not show
// whole, with the room they have; none once the folder is read and all fit.
QStringList textsCutShort(const QTreeView& list, const QListView& sidebar,
                          qsizetype entries = kNames.size()) {
    // An unread list would have nothing to cut and pass at once, so it is reported as a text of
    // its own and keeps the caller waiting.
    if (!allRead(detailsShown(list), entries))
        return {QStringLiteral("the folder is not read yet")};
    QStringList cut;
    const QHeaderView* header = list.header();
    const QFontMetrics metrics(list.font());
    // An item view draws a text within these margins, and elides what they cannot hold.
    const int margins =
        2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    for (int row = 0; row < list.model()->rowCount(list.rootIndex()); ++row)
        for (int column = 1; column < 4; ++column) {
            const QString text =
                list.model()->index(row, column, list.rootIndex()).data().toString();
            const int room = header->sectionSize(column);
            const int right = header->sectionViewportPosition(column) + room;
            // A text fails in two ways: its column is too narrow for it and its margins, or the
            // column ends beyond the visible part of the list.
            if (metrics.horizontalAdvance(text) + margins > room ||
                right > list.viewport()->width())
                cut.push_back(QStringLiteral("%1 in %2 px, up to %3 of %4")
                                  .arg(text)
                                  .arg(room)
                                  .arg(right)
                                  .arg(list.viewport()->width()));
        }
    for (int row = 0; row < sidebar.model()->rowCount(); ++row) {
        const QModelIndex place = sidebar.model()->index(row, 0);
        // The place's left edge plus the width it asks for, not the width it was given, which
        // would hide an elided name.
        const int right =
            sidebar.visualRect(place).left() + sidebar.sizeHintForIndex(place).width();
        if (right > sidebar.viewport()->width())
            cut.push_back(QStringLiteral("%1 up to %2 of %3")
                              .arg(place.data().toString())
                              .arg(right)
                              .arg(sidebar.viewport()->width()));
    }
    return cut;
}

} // namespace

class FileDialogTextsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // The bundled charsets, a place of the sidebar with a long name.
    QTemporaryDir charsets_;
    QString startedIn_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<QtDialogs> dialogs_;
    std::unique_ptr<Program> program_;

  private slots:
    void initTestCase() {
        QVERIFY(installQtTranslations(*qApp));
        QStandardPaths::setTestModeEnabled(true);
        // A folder, a text, bytes of no known type and a large file (with no blocks
        // of its own), all named as charsets.
        QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("Папка.charset")));
        write(folder_.filePath("text.charset"), "065=A\r\n");
        write(folder_.filePath("binary.charset"), QByteArray(5000, '\0'));
        QFile big(folder_.filePath("big.charset"));
        // 300 << 20 is 314572800 bytes, which the list has to show as 300,00 МБ.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64{300} << 20));
        big.close();
        // Dates are set last, as writing to a file would move its date again.
        for (const QString& name : kNames)
            setModified(folder_.filePath(name));
        startedIn_ = QDir::currentPath();
        // The path of folder_ is handed to nothing else, so the dialog tests depend on the current
        // folder to list these entries.
        QVERIFY(QDir::setCurrent(folder_.path()));
        window_ = std::make_unique<MainWindow>();
        dialogs_ = std::make_unique<QtDialogs>(*window_, charsets_.path());
        program_ = std::make_unique<Program>(*window_, *dialogs_);
        program_->start(std::nullopt);
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void init() {
        // Qt's file dialog keeps its columns' widths and its sidebar's from the
        // last one: each test starts from Qt's own.
        QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
            .remove(QStringLiteral("FileDialog"));
    }
    void cleanupTestCase() {
        // Taken down in the reverse order of creation, as program_ was built on the other two and
        // dialogs_ on the window.
        program_.reset();
        dialogs_.reset();
        window_.reset();
        QDir::setCurrent(startedIn_);
    }

    void sizesCountBytesThenTheLargestUnitTheyFill_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        // The word follows the Russian plural rules: 1 байт, 3 байта, 7 байт, but 12 байт despite
        // its last digit, and 22 байта again.
        QTest::newRow("none") << qint64{0} << "0 байт";
        QTest::newRow("one") << qint64{1} << "1 байт";
        QTest::newRow("three") << qint64{3} << "3 байта";
        QTest::newRow("seven") << qint64{7} << "7 байт";
        QTest::newRow("twelve") << qint64{12} << "12 байт";
        QTest::newRow("twenty-two") << qint64{22} << "22 байта";
        // Russian groups digits with a no-break space.
        QTest::newRow("just under a kibibyte") << qint64{1023} << "1\u00A0023 байта";
        QTest::newRow("a kibibyte") << qint64{1024} << "1,00 КБ";
        QTest::newRow("5000") << qint64{5000} << "4,88 КБ";
        QTest::newRow("a mebibyte") << (qint64{1} << 20) << "1,00 МБ";
        QTest::newRow("3 gibibytes") << (qint64{3} << 30) << "3,00 ГБ";
        // The largest qint64 is one byte short of 8 * 2^60, so two decimals round it up to 8,00.
        QTest::newRow("the largest") << std::numeric_limits<qint64>::max() << "8,00 ЭБ";
    }
    void sizesCountBytesThenTheLargestUnitTheyFill() {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        QCOMPARE(russianFileSize(bytes), shown);
    }

    void qtsOwnFileTypesAreRussian() {
        const QFileIconProvider types;
        QCOMPARE(types.type(QFileInfo(folder_.path())), QStringLiteral("Папка"));
        QCOMPARE(types.type(QFileInfo(QStringLiteral("/"))), QStringLiteral("Диск"));
    }

    void theListShowsNoEnglishWord() {
        QMap<QString, QStringList> rows;
        bool loaded = false;
        whenModal([&rows, &loaded](QWidget* modal) {
            const auto* list = modal->findChild<QTreeView*>("treeView");
            // Each try stores what it read, so after a timeout the failure message can still list
            // the last rows seen.
            loaded = QTest::qWaitFor([&] { return allRead(rows = detailsShown(*list)); }, 10000);
            // Sent even when the wait has failed, or the dialog would stay open and the test would
            // hang in askOpenFileName. For the same reason the checks come after the dialog: a
            // failing one in here would return before this key.
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        (void)dialogs_->askOpenFileName();
        QStringList seen;
        for (auto row = rows.cbegin(); row != rows.cend(); ++row)
            seen.push_back(row.key() + ": " + row.value().join(u'|'));
        QVERIFY2(loaded, qPrintable(seen.join(u'\n')));
        const QString date = QStringLiteral("05.03.2024 14:07");
        QCOMPARE(rows.value("Папка.charset"), (QStringList{"", "Папка", date}));
        // "065=A\r\n" is five characters and two line end bytes, 7 in all.
        QCOMPARE(rows.value("text.charset").value(0), QStringLiteral("7 байт"));
        QCOMPARE(rows.value("text.charset").value(2), date);
        QCOMPARE(rows.value("binary.charset").value(0), QStringLiteral("4,88 КБ"));
        QCOMPARE(rows.value("binary.charset").value(2), date);
        QCOMPARE(rows.value("binary.charset").value(1), QStringLiteral("Неизвестно"));
        QCOMPARE(rows.value("big.charset").value(0), QStringLiteral("300,00 МБ"));
        // Only the details are searched, as the names themselves hold Latin letters.
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        for (auto row = rows.cbegin(); row != rows.cend(); ++row)
            for (const QString& detail : row.value())
                QVERIFY2(!detail.contains(latin), qPrintable(row.key() + ": " + detail));
    }

    void everySizeTypeDateAndPlaceShowsWhole() {
        // Starts out non-empty, so the test fails if no dialog ever appears and the answer never
        // runs.
        QStringList cut{QStringLiteral("no dialog")};
        whenModal([&cut](QWidget* modal) {
            const auto* list = modal->findChild<QTreeView*>("treeView");
            const auto* sidebar = modal->findChild<QListView*>("sidebar");
            (void)QTest::qWaitFor([&] { return (cut = textsCutShort(*list, *sidebar)).isEmpty(); },
                                  10000);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        (void)dialogs_->askOpenFileName();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The vertical scroll bar of a long folder gone to takes room from the columns too.
    void aFolderLongerThanTheListShowsEveryDateWhole() {
        QTemporaryDir many;
        // Also passed to textsCutShort below, whose default count fits only the folder made in
        // initTestCase.
        constexpr int kEntries = 300;
        for (int i = 0; i < kEntries; ++i)
            write(many.filePath(QStringLiteral("file_%1.charset").arg(i)), "065=A\r\n");
        QStringList cut{QStringLiteral("no dialog")};
        whenModal([&cut, &many](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            const auto* list = modal->findChild<QTreeView*>("treeView");
            const auto* sidebar = modal->findChild<QListView*>("sidebar");
            (void)QTest::qWaitFor([&] { return textsCutShort(*list, *sidebar).isEmpty(); }, 10000);
            // The short folder is waited for first, so the columns already have their widths when
            // the long one brings in the scroll bar. That first result is dropped; only the long
            // folder's is checked.
            dialog->setDirectory(many.path());
            (void)QTest::qWaitFor(
                [&] { return (cut = textsCutShort(*list, *sidebar, kEntries)).isEmpty(); }, 10000);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        (void)dialogs_->askOpenFileName();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

// Unlike an appless main, this creates the QApplication that the widgets and qApp in initTestCase
// need.
QTEST_MAIN(FileDialogTextsTest)
#include "file_dialog_texts_test.moc"
