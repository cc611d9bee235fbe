#include "ui/window/menu_bar.hpp"

#include "ui/loop/controls.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <initializer_list>
#include <optional>

namespace vexlora::ui {
namespace {

// The character a key press types towards a label: Shift and Alt may be held.
std::optional<QChar> typedLetter(const QKeyEvent& event) {
    const Qt::KeyboardModifiers others =
        event.modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier);
    if (others != Qt::NoModifier || event.text().size() != 1)
        return std::nullopt;
    const QChar typed = event.text().front();
    if (!typed.isPrint() || typed.isSpace())
        return std::nullopt;
    return typed;
}

bool startsWith(const QAction* action, QChar letter) {
    const QString label = action->text();
    // An item with a marked letter is Qt's to pick by it.
    return !action->isSeparator() && action->isVisible() && action->isEnabled() &&
           !label.isEmpty() && !label.contains(u'&') &&
           label.front().toCaseFolded() == letter.toCaseFolded();
}

struct LetterMatch {
    QAction* action = nullptr;
    bool unique = false;
};

// The item a typed letter goes to: the next one after `current` whose label starts
// with it, round to the first, so that items starting alike are stepped through.
LetterMatch matchLetter(const QList<QAction*>& actions, const QAction* current, QChar letter) {
    QList<QAction*> matches;
    for (QAction* action : actions)
        if (startsWith(action, letter))
            matches.push_back(action);
    if (matches.isEmpty())
        return {};
    const qsizetype at = matches.indexOf(current);
    return {matches[(at + 1) % matches.size()], matches.size() == 1};
}

// A menu whose items are picked by the letter their labels start with.
class Menu : public QMenu {
  public:
    Menu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (const std::optional<QChar> letter = typedLetter(*event)) {
            const LetterMatch match = matchLetter(actions(), activeAction(), *letter);
            if (match.action != nullptr) {
                setActiveAction(match.action);
                if (match.unique) {
                    // The only item with that letter is carried out (a submenu
                    // opened) as Enter does it.
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QMenu::keyPressEvent(&enter);
                }
                event->accept();
                return;
            }
        }
        QMenu::keyPressEvent(event);
    }
};

// Fusion marks a bar item only while its menu is open: one selected from the
// keyboard, or under the mouse, is marked the same, so that the user sees it.
class SelectedItemStyle : public QProxyStyle {
  public:
    explicit SelectedItemStyle(const QString& base) : QProxyStyle(base) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuBarItem || item == nullptr || !(item->state & State_Selected)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem selected = *item;
        selected.state |= State_Sunken;
        QProxyStyle::drawControl(element, &selected, painter, widget);
    }
};

struct MenuItem {
    const char* label; // nullptr: a separator
    CommandId id;
};

constexpr MenuItem kSeparator{nullptr, CommandId::Exit};

QMenu* addMenu(QWidget* owner, const char* title, std::initializer_list<MenuItem> items) {
    auto* menu = new Menu(QString::fromUtf8(title), owner);
    // The "Правка" menu ends with a separator, which must stay visible.
    menu->setSeparatorsCollapsible(false);
    for (const MenuItem& item : items) {
        if (item.label == nullptr) {
            menu->addSeparator();
            continue;
        }
        // The part after a TAB is only the shortcut label drawn at the right.
        QAction* action = menu->addAction(QString::fromUtf8(item.label));
        action->setData(static_cast<int>(item.id));
    }
    return menu;
}

} // namespace

MenuBar::MenuBar(QWidget* parent) : QMenuBar(parent) {
    auto* style = new SelectedItemStyle(QApplication::style()->name());
    style->setParent(this);
    setStyle(style);
}

void MenuBar::toggleSelection() {
    // What Qt's handling of a lone Alt sees when it is pressed and released (a key
    // event of Alt counts Alt out of its modifiers: held, it reads as none).
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QMenuBar::eventFilter(window(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QMenuBar::eventFilter(window(), &release);
}

bool MenuBar::openMenuStartingWith(QChar letter) {
    const LetterMatch match = matchLetter(actions(), activeAction(), letter);
    if (match.action == nullptr || match.action->menu() == nullptr)
        return false;
    setActiveAction(match.action);
    QMenu* menu = match.action->menu();
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator() && item->isEnabled() && item->isVisible()) {
            menu->setActiveAction(item);
            break;
        }
    }
    return true;
}

void MenuBar::keyPressEvent(QKeyEvent* event) {
    // Qt keeps the bar selected on Escape while none of its menus is open.
    if (event->matches(QKeySequence::Cancel) && hasFocus()) {
        toggleSelection();
        event->accept();
        return;
    }
    if (const std::optional<QChar> letter = typedLetter(*event)) {
        if (openMenuStartingWith(*letter)) {
            event->accept();
            return;
        }
    }
    QMenuBar::keyPressEvent(event);
}

MenuBar* createMenuBar(QWidget* parent) {
    auto* bar = new MenuBar(parent);
    bar->addMenu(addMenu(bar, "Файло",
                         {
                             {"Сохранить набор...", CommandId::SaveCharset},
                             {"Открыть набор...", CommandId::OpenCharset},
                             kSeparator,
                             {"Выход", CommandId::Exit},
                         }));
    bar->addMenu(addMenu(bar, "Правка",
                         {
                             {"Вырезать\tCtrl+X", CommandId::Cut},
                             {"Копировать\tCtrl+C", CommandId::Copy},
                             kSeparator,
                             {"Вставить\tCtrl+V", CommandId::Paste},
                             kSeparator,
                             {"Выбрать все\tCtrl+A", CommandId::SelectAll},
                             kSeparator,
                         }));
    QMenu* text =
        addMenu(bar, "Текст",
                {
                    {"Простой набор", CommandId::IdentitySet},
                    kSeparator,
                    {"Подстановка", CommandId::Substitute},
                    kSeparator,
                    {"Убрать коды 0-31", CommandId::BlankControls},
                    {"Убрать коды 0-31 кроме 09/10/13", CommandId::BlankControlsKeepBreaks},
                    kSeparator,
                    {"qwerty/яверты", CommandId::LowerLayout},
                    {"QWERTY/ЯВЕРТЫ", CommandId::UpperLayout},
                    kSeparator,
                    {"Разбить длиной N...", CommandId::SplitLines},
                });
    bar->addMenu(text);
    text->addMenu(addMenu(text, "CAPS LOCK",
                          {
                              {"После точки(.)", CommandId::CapitaliseSentences},
                              {"после пробела", CommandId::CapitaliseWords},
                          }));
    return bar;
}

} // namespace vexlora::ui
