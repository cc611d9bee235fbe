#include "ui/window/menu_bar.hpp"

#include "ui/loop/controls.hpp"

#include <QMenu>

#include <initializer_list>

namespace vexlora::ui {
namespace {

struct MenuItem {
    const char* label; // nullptr: a separator
    CommandId id;
};

constexpr MenuItem kSeparator{nullptr, CommandId::Exit};

QMenu* addMenu(QMenu* menu, std::initializer_list<MenuItem> items) {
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

QMenuBar* createMenuBar(QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    addMenu(bar->addMenu(QStringLiteral("Файло")),
            {
                {"Сохранить набор...", CommandId::SaveCharset},
                {"Открыть набор...", CommandId::OpenCharset},
                kSeparator,
                {"Выход", CommandId::Exit},
            });
    addMenu(bar->addMenu(QStringLiteral("Правка")),
            {
                {"Вырезать\tCtrl+X", CommandId::Cut},
                {"Копировать\tCtrl+C", CommandId::Copy},
                kSeparator,
                {"Вставить\tCtrl+V", CommandId::Paste},
                kSeparator,
                {"Выбрать все\tCtrl+A", CommandId::SelectAll},
                kSeparator,
            });
    QMenu* text =
        addMenu(bar->addMenu(QStringLiteral("Текст")),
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
    addMenu(text->addMenu(QStringLiteral("CAPS LOCK")),
            {
                {"После точки(.)", CommandId::CapitaliseSentences},
                {"после пробела", CommandId::CapitaliseWords},
            });
    return bar;
}

} // namespace vexlora::ui
