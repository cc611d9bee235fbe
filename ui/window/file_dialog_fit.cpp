#include "ui/window/file_dialog_fit.hpp"

#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <array>

namespace vexlora::ui {
namespace {

// The columns of the file list after the name: size, type, date modified.
constexpr std::array kDetailColumns{1, 2, 3};

// Widens the columns of details to their texts in view and the header's, in order,
// so that the last column, which takes what room is left, is measured last.
void widenDetails(QTreeView& list) {
    QHeaderView* header = list.header();
    for (const int column : kDetailColumns) {
        // QTreeView's own reading of the rows in view, public only on its base.
        const int needed =
            std::max(static_cast<const QAbstractItemView&>(list).sizeHintForColumn(column),
                     header->sectionSizeHint(column));
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

// The width the sidebar needs to show the widest of its places whole.
int sidebarNeeds(const QListView& sidebar) {
    const QScrollBar* bar = sidebar.verticalScrollBar();
    return sidebar.sizeHintForColumn(0) + 2 * sidebar.frameWidth() +
           (bar->isVisible() ? bar->sizeHint().width() : 0);
}

void fit(QFileDialog& dialog, QTreeView& list, QListView& sidebar, QSplitter& splitter) {
    widenDetails(list);
    QList<int> sizes = splitter.sizes();
    if (sizes.size() != 2)
        return;
    // What the list and the sidebar lack, whether they were just widened or Qt
    // brought their widths back from the last dialog.
    const int listLacks = std::max(0, list.header()->length() - list.viewport()->width());
    const int sidebarLacks = std::max(0, sidebarNeeds(sidebar) - sizes[0]);
    const int added = listLacks + sidebarLacks;
    if (added == 0 || dialog.screen() == nullptr)
        return;
    sizes[0] += sidebarLacks;
    sizes[1] += listLacks;
    splitter.setSizes(sizes);
    // Wider by what they take, as far as the screen allows, and still centred where it was.
    const QRect free = dialog.screen()->availableGeometry();
    const int frame = dialog.frameGeometry().width() - dialog.width();
    const int width =
        std::min(dialog.width() + added, std::max(dialog.width(), free.width() - frame));
    const int left = dialog.x() - (width - dialog.width()) / 2;
    dialog.resize(width, dialog.height());
    dialog.move(
        std::clamp(left, free.left(), std::max(free.left(), free.right() + 1 - width - frame)),
        dialog.y());
}

} // namespace

void fitDetailsAndPlaces(QFileDialog& dialog) {
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (list == nullptr || list->model() == nullptr || sidebar == nullptr ||
        sidebar->model() == nullptr || splitter == nullptr)
        return;
    // Qt reads the folder, then each entry's details, on a thread of its own: the
    // changes come in bursts, and one fit after each burst serves them all.
    auto* pending = new QTimer(&dialog);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, &dialog, [&dialog, list, sidebar, splitter] {
        fit(dialog, *list, *sidebar, *splitter);
    });
    const auto later = [pending] { pending->start(); };
    QAbstractItemModel* files = list->model();
    QObject::connect(files, &QAbstractItemModel::rowsInserted, pending, later);
    QObject::connect(files, &QAbstractItemModel::dataChanged, pending, later);
    QObject::connect(files, &QAbstractItemModel::layoutChanged, pending, later);
    QObject::connect(files, &QAbstractItemModel::modelReset, pending, later);
    QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, pending, later);
    QObject::connect(sidebar->model(), &QAbstractItemModel::rowsInserted, pending, later);
    QObject::connect(sidebar->model(), &QAbstractItemModel::dataChanged, pending, later);
    // The first fit once the dialog is laid out: the timer runs in its own loop.
    pending->start();
}

} // namespace vexlora::ui
