// The real Qt dialogs, answered the way a user would.

#include "when_modal.hpp"

#include "ui/loop/event_loop.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/qt_translations.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace vexlora;
using namespace vexlora::ui;
using vexlora::ui::test::whenModal;

namespace {

// Where Qt's file dialog keeps the URL of each place of its sidebar.
constexpr int kSidebarUrlRole = Qt::UserRole + 1;

// Calls `shown` on every window as it is shown, before its own loop runs, for
// as long as it lives.
class AtShow : public QObject {
  public:
    // A filter on the application object sees the events of every widget, so a window can be
    // caught that the test has no pointer to yet.
    explicit AtShow(std::function<void(QWidget*)> shown) : shown_(std::move(shown)) {
        qApp->installEventFilter(this);
    }
    // Taken off before shown_ is destroyed, so no later event can reach a callback that is gone.
    ~AtShow() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Child widgets get Show events too; isWindow() leaves only top-level ones.
        if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow())
            shown_(widget);
        // False lets the event go on to the widget, so watching does not change how windows
        // appear.
        return false;
    }

  private:
    std::function<void(QWidget*)> shown_;
};

} // namespace

// Each test leaves its answers with whenModal first and only then makes the call that opens the
// dialog, because that call returns only when the dialog has closed. What the callback saw is
// copied into local variables and compared afterwards.
class RealDialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir charsets_;
    // Declared in the order they depend on each other: the dialogs take the window, and the
    // program takes both.
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<QtDialogs> dialogs_;
    std::unique_ptr<Program> program_;

    // The names of the places in a file dialog's sidebar, in order.
    static QStringList placesOf(QFileDialog* dialog) {
        QStringList names;
        // Found by the object name Qt gives the list inside its own file dialog. A dialog drawn by
        // the desktop would have no such child, and the pointer would be null.
        const QAbstractItemModel* places = dialog->findChild<QListView*>("sidebar")->model();
        for (int row = 0; row < places->rowCount(); ++row)
            names.push_back(places->index(row, 0).data().toString());
        return names;
    }

  private slots:
    void initTestCase() {
        // As the program does; the packages the build installs include them.
        QVERIFY(installQtTranslations(*qApp));
    }
    void init() {
        window_ = std::make_unique<MainWindow>();
        // The temporary folder plays the part of the folder with the bundled charsets, so the
        // tests know its path exactly.
        dialogs_ = std::make_unique<QtDialogs>(*window_, charsets_.path());
        program_ = std::make_unique<Program>(*window_, *dialogs_);
        program_->start(std::nullopt);
        // Focus is only reported in an active window, so tests that compare the focused widget
        // need this wait.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void cleanup() {
        // The reverse of the order in init: the program goes first, while the dialogs and window
        // it was given still exist.
        program_.reset();
        dialogs_.reset();
        window_.reset();
    }

    void messageBoxHasOneOkButtonNoIconAndGivesTheFocusBack() {
        QWidget* cell = window_->control(5);
        cell->setFocus();
        QString title, text;
        // This and the next two start with values the box must not have, so a callback that never
        // ran would make the comparisons fail.
        int buttons = 0;
        QMessageBox::Icon icon = QMessageBox::Warning;
        Qt::WindowModality modality = Qt::NonModal;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            title = box->windowTitle();
            text = box->text();
            buttons = static_cast<int>(box->buttons().size());
            icon = box->icon();
            modality = box->windowModality();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        dialogs_->showMessage(QStringLiteral("Ошибка"), QStringLiteral("Ошибка чтения\n/tmp/x"));
        QCOMPARE(title, QStringLiteral("Ошибка"));
        QCOMPARE(text, QStringLiteral("Ошибка чтения\n/tmp/x"));
        QCOMPARE(buttons, 1);
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(modality, Qt::ApplicationModal);
        // The focus comes back through window activation events after the box has closed, so it is
        // waited for and not read at once.
        QTRY_COMPARE(QApplication::focusWidget(), cell);
    }

    void messageBoxIsWideEnoughForItsTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("error") << "error";
        QTest::newRow("Ошибка ввода") << "Ошибка ввода";
    }
    void messageBoxIsWideEnoughForItsTitle() {
        QFETCH(QString, title);
        int width = 0;
        whenModal([&](QWidget* modal) {
            width = modal->width();
            // Closes the box; without this showMessage would never return.
            qobject_cast<QDialog*>(modal)->accept();
        });
        dialogs_->showMessage(title, QStringLiteral("x"));
        // The title is measured in the bold font of Qt's own title bars, as an estimate of the
        // window manager's font, which Qt does not report.
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        // Beside the title a window manager draws the icon and up to three buttons.
        QVERIFY2(width >= QFontMetrics(font).horizontalAdvance(title) + 4 * 24,
                 qPrintable(QString::number(width)));
    }

    void qtsOwnTextsAreRussian() {
        QStringList buttons;
        QString lookIn;
        whenModal([&](QWidget* modal) {
            for (const QAbstractButton* button : modal->findChild<QDialogButtonBox*>()->buttons())
                buttons.push_back(button->text());
            lookIn = modal->findChild<QLabel*>("lookInLabel")->text();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        (void)dialogs_->askOpenFileName();
        // The order of buttons depends on the style, so they are sorted before being compared.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"&Открыть", "Отмена"}));
        QCOMPARE(lookIn, QStringLiteral("Перейти к:"));

        QStringList items;
        QWidget* cell = window_->control(65);
        // Queued before the event is sent. The items are read straight after sendEvent, so the
        // menu must run its own loop inside that call, and this timer fires in it to collect the
        // labels and close the menu.
        QTimer::singleShot(0, [&items] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (const QAction* action : menu->actions())
                if (!action->isSeparator())
                    items.push_back(action->text());
            menu->close();
        });
        // Built by hand because the menu opens on this event, whichever key or button leads to it.
        // It needs the position twice, relative to the cell and on the screen.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                cell->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(cell, &event);
        // The ampersands mark the access keys and belong to the translated texts; the separators
        // were left out above.
        QCOMPARE(items, (QStringList{"&Отменить действие", "&Повторить действие", "&Вырезать",
                                     "&Копировать", "В&ставить", "Удалить", "Выделить всё"}));
    }

    void bothCharsetDialogsOfferTheBundledCharsets_data() {
        QTest::addColumn<bool>("saving");
        QTest::newRow("save") << true;
        QTest::newRow("open") << false;
    }
    // Compares the sidebar's names at two moments, when the dialog is first answered and after Qt
    // has renamed the place. The folder's label must be the same both times, and the place must
    // not end up in the user's settings.
    void bothCharsetDialogsOfferTheBundledCharsets() {
        QFETCH(bool, saving);
        QList<QUrl> urls;
        QStringList places, placesLater;
        QString directory;
        // Qt names a place anew once it has read the place's folder, which it does
        // after the dialog is shown: what the sidebar reports is followed from then.
        const QUrl place = QUrl::fromLocalFile(charsets_.path());
        // Stays empty until a dialog with a sidebar is shown. It is declared before the filter
        // that fills it and so outlives that filter.
        std::unique_ptr<QSignalSpy> changes;
        const auto placeChanged = [&changes, &place] {
            // Without a spy nothing can have changed yet. Otherwise one recorded change has to
            // concern the charsets folder; changes to other places do not count.
            return changes != nullptr &&
                   std::any_of(changes->cbegin(), changes->cend(), [&place](const auto& args) {
                       // The first argument of dataChanged is the index of the changed row, and
                       // the URL stored there tells which place it is. The word template is needed
                       // because the type of args is deduced.
                       return args[0].template value<QModelIndex>().data(kSidebarUrlRole).toUrl() ==
                              place;
                   });
        };
        // The spy has to be attached while the dialog is being shown. By the time the modal
        // callback runs, Qt may already have renamed the place, and the change would be missed.
        AtShow follow([&changes](QWidget* shown) {
            if (auto* sidebar = shown->findChild<QListView*>("sidebar"))
                changes = std::make_unique<QSignalSpy>(sidebar->model(),
                                                       &QAbstractItemModel::dataChanged);
        });
        bool placeRenamed = false;
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            urls = dialog->sidebarUrls();
            places = placesOf(dialog);
            directory = dialog->directory().absolutePath();
            // Keeps the dialog's events running until the rename is seen or the default time runs
            // out. The result is stored and checked after the dialog has closed.
            placeRenamed = QTest::qWaitFor(placeChanged);
            placesLater = placesOf(dialog);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        (void)(saving ? dialogs_->askSaveFileName() : dialogs_->askOpenFileName());
        QVERIFY(placeRenamed);
        QVERIFY(urls.contains(QUrl::fromLocalFile(charsets_.path())));
        // One name for each URL, so the last name belongs to the last URL.
        QCOMPARE(places.size(), urls.size());
        QCOMPARE(places.constLast(), QStringLiteral("Наборы Vexlora"));
        // The label is still there after the rename, so Qt's folder name has not replaced it.
        QCOMPARE(placesLater, places);
        QCOMPARE(directory, QDir::currentPath());
        // Qt keeps its dialogs' sidebars in its settings: the place is not kept.
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.beginGroup(QStringLiteral("FileDialog"));
        // Checked first, because the absence tested next would prove nothing if Qt had saved no
        // sidebar at all.
        QVERIFY(settings.contains(QStringLiteral("shortcuts")));
        QVERIFY(!settings.value(QStringLiteral("shortcuts"))
                     .toStringList()
                     .contains(QUrl::fromLocalFile(charsets_.path()).toString()));
    }

    void saveDialogReturnsTheTypedPath() {
        QTemporaryDir dir;
        // A name with a blank and no suffix: it must come back exactly as typed, with no extension
        // added.
        const QString target = dir.filePath("new name");
        QString title;
        QStringList filters;
        QString directory;
        bool asksToOverwrite = true;
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            directory = dialog->directory().absolutePath();
            asksToOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            QVERIFY(dialog->acceptMode() == QFileDialog::AcceptSave);
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own checks still run.
            static_cast<QDialog*>(dialog)->accept();
        });
        const std::string chosen = dialogs_->askSaveFileName();
        QCOMPARE(title, QStringLiteral("Сохранить файл как"));
        QCOMPARE(filters, QStringList{QStringLiteral("Charset (*.charset)")});
        QCOMPARE(directory, QDir::currentPath());
        QVERIFY(!asksToOverwrite);
        // The chosen path is a byte string in the encoding of file names, so it is decoded before
        // being compared with the QString.
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(chosen)), target);
    }

    void openDialogCancelledGivesNothing() {
        QString title;
        whenModal([&](QWidget* modal) {
            title = modal->windowTitle();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        // Cancelling is reported as an empty string, not as an error.
        QCOMPARE(dialogs_->askOpenFileName(), std::string());
        QCOMPARE(title, QStringLiteral("Открыть файл"));
        // Escape closed the dialog only and did not carry on to the window behind it.
        QVERIFY(window_->isVisible());
    }

    // A Qt dialog limited to existing files would refuse this name with a message of its own and
    // stay open. Here the name must be passed on, leaving the caller to deal with the missing
    // file.
    void openDialogAcceptsANameThatDoesNotExist() {
        QTemporaryDir dir;
        const QString target = dir.filePath("absent.charset");
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target);
            static_cast<QDialog*>(dialog)->accept();
        });
        QCOMPARE(dialogs_->askOpenFileName(), QFile::encodeName(target).toStdString());
    }

    void openingACharsetRefreshesWhenTheFocusReturns() {
        QTemporaryDir dir;
        const QString charset = dir.filePath("one.charset");
        QFile file(charset);
        // Opened without the Text flag, so the line end is written exactly as the two characters
        // given.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("065=Zz\r\n");
        file.close();
        window_->setInputText("AB");
        // Hands the program the text change directly, so the input is known to it before the
        // charset is opened.
        program_->handle(Event::notificationOf(kInputPane, NotificationType::TextChange));
        QWidget* input = window_->control(kInputPane);
        input->setFocus();
        // The pane must really have the focus before the dialog takes it, because the focus coming
        // back is what this test is about.
        QTRY_COMPARE(QApplication::focusWidget(), input);
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(charset);
            static_cast<QDialog*>(dialog)->accept();
        });
        program_->handle(Event::commandOf(CommandId::OpenCharset));
        // The table is already loaded when handle() returns, before any waiting.
        QCOMPARE(program_->state().session.table().entries[65], AnsiText("Zz"));
        // The output may follow later, once the focus is back in the window. Code 65 is A and now
        // gives "Zz"; B has no line in the file and stays as it was.
        QTRY_COMPARE(window_->outputText(), AnsiText("ZzB"));
    }

    void promptShowsItsTitleLabelAndPresetAndReturnsTheAnswer_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("finish"); // 0 Enter, 1 Escape, 2 close box, 3 OK button
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("Enter keeps the preset") << "" << 0 << QByteArray("0032");
        // The digit lands behind the preset "0032", so typing adds to it and does not replace it.
        QTest::newRow("typed after the preset") << "7" << 0 << QByteArray("00327");
        // If Tab moved the focus to the button, the 1 would miss the field and the answer would
        // stay "0032"; if it were typed, it would stand in the answer.
        QTest::newRow("Tab stays in the field") << "\t1" << 3 << QByteArray("00321");
        // Leaving without accepting gives an empty answer, even though the preset and the 5 were
        // in the field.
        QTest::newRow("Escape") << "5" << 1 << QByteArray();
        QTest::newRow("close box") << "" << 2 << QByteArray();
    }
    void promptShowsItsTitleLabelAndPresetAndReturnsTheAnswer() {
        QFETCH(QString, typed);
        QFETCH(int, finish);
        QFETCH(QByteArray, answer);
        QString title, label;
        QSize size;
        // Starts with true, and the caret with -1, the opposite of what is expected, so values
        // that were never filled in cannot pass.
        bool selected = true;
        int caret = -1;
        whenModal([&](QWidget* modal) {
            title = modal->windowTitle();
            label = modal->findChild<QLabel*>()->text();
            size = modal->size();
            auto* field = modal->findChild<QLineEdit*>("LineWidthField");
            selected = field->hasSelectedText();
            caret = field->cursorPosition();
            // Keys go to whichever widget has the focus and not straight to the field, so a Tab
            // that moved the focus would show in the answer.
            for (const QChar c : typed) {
                if (c == u'\t')
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                else
                    QTest::keyClicks(QApplication::focusWidget(), QString(c));
            }
            if (finish == 0)
                QTest::keyClick(field, Qt::Key_Return);
            else if (finish == 1)
                QTest::keyClick(field, Qt::Key_Escape);
            else if (finish == 2)
                modal->close();
            else
                QTest::mouseClick(modal->findChild<QPushButton*>("LineWidthOk"), Qt::LeftButton);
        });
        const AnsiText given = dialogs_->askLineWidth();
        QCOMPARE(QByteArray::fromStdString(given), answer);
        QCOMPARE(title, QStringLiteral("Введите длину текста"));
        QCOMPARE(label, QStringLiteral("длина строки"));
        QCOMPARE(size, QSize(300, 130));
        QVERIFY(!selected);
        // Right behind the four characters of the preset, with nothing selected.
        QCOMPARE(caret, 4);
        QVERIFY(!program_->state().quit); // Escape in a dialog only closes it
    }
};

QTEST_MAIN(RealDialogsTest)
#include "real_dialogs_test.moc"
