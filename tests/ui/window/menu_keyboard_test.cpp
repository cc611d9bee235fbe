// The menus from the keyboard: Alt or F10 selects the bar, the arrows move through
// it, Enter or Down opens a menu, a label's first letter picks it, and Escape
// leaves the menus without ending the program.

#include "program_fixture.hpp"

#include "ui/window/menu_bar.hpp"

#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;

namespace {

// The open menu that has the keyboard, or nullptr.
QMenu* openMenu() {
    // Gives nullptr both when no popup is open and when the open one is not a menu. With a submenu
    // open it is the submenu that is returned, as the innermost popup.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// An empty string stands for no open menu, so tests can compare titles without checking a pointer
// first.
QString openTitle() {
    return openMenu() != nullptr ? openMenu()->title() : QString();
}

QString activeLabel() {
    const QMenu* menu = openMenu();
    return menu != nullptr && menu->activeAction() != nullptr ? menu->activeAction()->text()
                                                              : QString();
}

} // namespace

class MenuKeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> f_;

    // The cast succeeds only if the window has installed its own MenuBar in place of the plain
    // QMenuBar that Qt would create.
    MenuBar* bar() { return qobject_cast<MenuBar*>(f_->window.menuBar()); }
    QString selectedTitle() {
        return bar()->activeAction() != nullptr ? bar()->activeAction()->text() : QString();
    }
    // A key as the window system delivers it: to the open menu if there is one,
    // otherwise to the focused widget, through the window's keyboard table.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sent to the window handle and not to a widget, because a key sent straight to a widget
        // would skip the routing that these tests are about.
        QTest::keyClick(f_->window.windowHandle(), key, modifiers);
    }
    void type(QChar letter, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Key codes of letters are those of the capitals, while the text keeps the case as typed:
        // 'ф' is sent with the code of 'Ф' and the text "ф". Both are needed, since a handler may
        // look at either.
        QTest::sendKeyEvent(QTest::Click, f_->window.windowHandle(),
                            static_cast<Qt::Key>(letter.toUpper().unicode()), QString(letter),
                            modifiers);
    }
    void pressAlt() { press(Qt::Key_Alt, Qt::AltModifier); }
    // How much of a bar item is drawn in the highlight colour.
    int highlightedShare(const QString& title) {
        QAction* item = nullptr;
        for (QAction* action : bar()->actions())
            if (action->text() == title)
                item = action;
        const QRect rect = bar()->actionGeometry(item);
        // Grabbing renders the item afresh into an image, so the result does not depend on what
        // covers the window on screen.
        const QImage drawn = bar()->grab(rect).toImage();
        const QColor highlight = bar()->palette().color(QPalette::Highlight);
        int count = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                count += drawn.pixelColor(x, y) == highlight ? 1 : 0;
        // A whole percentage, rounded down: 299 matching pixels out of 30000 give 0, and half of
        // them give 50.
        return 100 * count / (drawn.width() * drawn.height());
    }

  private slots:
    void init() {
        f_ = std::make_unique<ProgramFixture>();
        // Gives the focus a known place, which the tests expect to get back once the menus are
        // left.
        f_->pane("InputPane")->setFocus();
    }
    void cleanup() { f_.reset(); }

    void altOrF10SelectsTheFirstMenuVisiblyAndAgainLeavesIt_data() {
        QTest::addColumn<bool>("f10");
        QTest::newRow("Alt") << false;
        QTest::newRow("F10") << true;
    }
    void altOrF10SelectsTheFirstMenuVisiblyAndAgainLeavesIt() {
        QFETCH(bool, f10);
        const auto toggle = [this, f10] { f10 ? press(Qt::Key_F10) : pressAlt(); };
        // Measured before the key as well, so the highlight found afterwards is known to come from
        // the selection.
        QCOMPARE(highlightedShare(QStringLiteral("Файло")), 0);
        toggle();
        QCOMPARE(selectedTitle(), QStringLiteral("Файло"));
        QVERIFY(bar()->hasFocus());
        // The key selects the bar only; opening a menu takes a further key.
        QVERIFY(openMenu() == nullptr);
        // The label's own pixels are not in the highlight colour, so more than half is asked for
        // and not all. On failure the measured share is printed.
        QVERIFY2(highlightedShare(QStringLiteral("Файло")) > 50,
                 qPrintable(QString::number(highlightedShare(QStringLiteral("Файло")))));
        QCOMPARE(highlightedShare(QStringLiteral("Правка")), 0);
        toggle();
        QCOMPARE(selectedTitle(), QString());
        // Leaving the bar has to return the focus to the field that had it, or the user's next key
        // would go nowhere useful.
        QCOMPARE(QApplication::focusWidget(), f_->pane("InputPane"));
        QVERIFY(!f_->app().quit);
    }

    void arrowsMoveThroughTheBarAndDownOrEnterOpensTheMenu_data() {
        QTest::addColumn<int>("opener");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void arrowsMoveThroughTheBarAndDownOrEnterOpensTheMenu() {
        QFETCH(int, opener);
        press(Qt::Key_F10);
        press(Qt::Key_Right);
        QCOMPARE(selectedTitle(), QStringLiteral("Правка"));
        press(Qt::Key_Left);
        // The first Left goes back to the first menu and the second wraps round to the last.
        press(Qt::Key_Left);
        QCOMPARE(selectedTitle(), QStringLiteral("Текст"));
        press(Qt::Key_Right);
        // Wraps forward from the last menu to the first, then goes on to the second, so both ends
        // of the bar are crossed before the menu is opened.
        press(Qt::Key_Right);
        press(static_cast<Qt::Key>(opener));
        QCOMPARE(openTitle(), QStringLiteral("Правка"));
        // Opening from the keyboard also makes the first item active, so the next Down lands on
        // the second one.
        QCOMPARE(activeLabel(), QStringLiteral("Вырезать\tCtrl+X"));
        press(Qt::Key_Down);
        QCOMPARE(activeLabel(), QStringLiteral("Копировать\tCtrl+C"));
        // Right goes on to the next menu, opened.
        press(Qt::Key_Right);
        QCOMPARE(openTitle(), QStringLiteral("Текст"));
    }

    // Three presses of Escape, each undoing one level: the open menu, then the selected bar, then
    // the program itself. The first two must be used up by the menus, because the window's own
    // handling of Escape would end the program.
    void escapeClosesTheMenuThenLeavesTheBarAndNeverEndsTheProgram() {
        QSignalSpy finished(&f_->program, &Program::finished);
        pressAlt();
        press(Qt::Key_Down);
        QVERIFY(openMenu() != nullptr);
        press(Qt::Key_Escape);
        QVERIFY(openMenu() == nullptr);
        // The bar stays selected after its menu closes, which is why a second Escape is needed to
        // leave it.
        QCOMPARE(selectedTitle(), QStringLiteral("Файло"));
        press(Qt::Key_Escape);
        QCOMPARE(selectedTitle(), QString());
        QCOMPARE(QApplication::focusWidget(), f_->pane("InputPane"));
        QVERIFY(!f_->app().quit);
        QCOMPARE(finished.count(), 0);
        // Out of the menus, Escape ends the program as before.
        press(Qt::Key_Escape);
        QVERIFY(f_->app().quit);
    }

    // The rows mix small and capital letters while all the labels begin with a capital, so the
    // match has to ignore case.
    void altWithALabelsFirstLetterOpensThatMenu_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstItem");
        QTest::newRow("ф") << "ф"
                           << "Файло"
                           << "Сохранить набор...";
        QTest::newRow("П") << "П"
                           << "Правка"
                           << "Вырезать\tCtrl+X";
        QTest::newRow("т") << "т"
                           << "Текст"
                           << "Простой набор";
    }
    void altWithALabelsFirstLetterOpensThatMenu() {
        QFETCH(QString, letter);
        QFETCH(QString, title);
        QFETCH(QString, firstItem);
        // With text already in the pane, a letter that slipped through to it would change the
        // comparison at the end.
        f_->window.setInputText("ab");
        type(letter.front(), Qt::AltModifier);
        QCOMPARE(openTitle(), title);
        QCOMPARE(activeLabel(), firstItem);
        // The letter opened the menu and typed nothing.
        QCOMPARE(f_->window.inputText(), AnsiText("ab"));
    }

    void aLetterThatStartsNoLabelOpensNothing() {
        press(Qt::Key_F10);
        type(u'ж');
        QVERIFY(openMenu() == nullptr);
        // The unmatched letter neither opens a menu nor drops the selection, so the bar is still
        // ready for the next letter.
        QCOMPARE(selectedTitle(), QStringLiteral("Файло"));
        // Without Alt, a letter on the selected bar opens its menu.
        type(u'т');
        QCOMPARE(openTitle(), QStringLiteral("Текст"));
    }

    void anItemsFirstLetterCarriesItOutForTheFocusedField() {
        TextPane* input = f_->pane("InputPane");
        f_->window.setInputText("copied");
        // The selection is made before the menu opens and has to survive the focus moving away,
        // since copying acts on the field that had the focus.
        input->selectAll();
        // Emptied so that the text found later can only come from this copy.
        QApplication::clipboard()->clear();
        type(u'п', Qt::AltModifier);
        // Only one item of this menu begins with this letter, so it is carried out at once without
        // Enter.
        type(u'к');
        QVERIFY(openMenu() == nullptr);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copied"));
        QCOMPARE(QApplication::focusWidget(), input);

        type(u'ф', Qt::AltModifier);
        // Again a single match in its menu, the item that ends the program.
        type(u'В');
        QVERIFY(f_->app().quit);
    }

    // When several items share a first letter, the letter only moves the selection among them and
    // Enter decides. The third press goes round from the second match to the first.
    void itemsStartingAlikeAreSteppedThroughAndEnterCarriesOutTheSelectedOne() {
        f_->window.setInputText("a\tb");
        type(u'т', Qt::AltModifier);
        type(u'у');
        QCOMPARE(activeLabel(), QStringLiteral("Убрать коды 0-31"));
        type(u'у');
        QCOMPARE(activeLabel(), QStringLiteral("Убрать коды 0-31 кроме 09/10/13"));
        type(u'у');
        QCOMPARE(activeLabel(), QStringLiteral("Убрать коды 0-31"));
        // Only stepped to, nothing is carried out yet.
        QCOMPARE(f_->window.cellText(9), AnsiText("\t"));
        press(Qt::Key_Return);
        QVERIFY(openMenu() == nullptr);
        // This tells the two items apart: the one carried out blanks code 9, while the label of
        // the other names 09 as an exception.
        QCOMPARE(f_->window.cellText(9), AnsiText(" "));
        QCOMPARE(f_->window.outputText(), AnsiText("a b"));
    }

    void aSubmenusFirstLetterOpensIt() {
        type(u'т', Qt::AltModifier);
        // The submenu's label is in Latin letters, so this is a Latin c. A submenu matched by its
        // letter opens with its first item active.
        type(u'c');
        QCOMPARE(openTitle(), QStringLiteral("CAPS LOCK"));
        QCOMPARE(activeLabel(), QStringLiteral("После точки(.)"));
        // Both items of the submenu begin with this letter, one as a capital and one not. The
        // search starts after the active item and so reaches the second.
        type(u'п');
        QCOMPARE(activeLabel(), QStringLiteral("после пробела"));
        // Closes the submenu alone; its parent menu stays open and has the keyboard again.
        press(Qt::Key_Escape);
        QCOMPARE(openTitle(), QStringLiteral("Текст"));
        QVERIFY(!f_->app().quit);
    }
};

QTEST_MAIN(MenuKeyboardTest)
#include "menu_keyboard_test.moc"
