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

// The width the sidebar needs to show the widest of its places whole.
int sidebarNeeds(const QListView& sidebar) {
    const QScrollBar* bar = sidebar.verticalScrollBar();
    return sidebar.sizeHintForColumn(0) + 2 * sidebar.frameWidth() +
           (bar->isVisible() ? bar->sizeHint().width() : 0);
}

// Widens what a text needs more room in than it was given last, and nothing the
// user narrowed since, unless a wider text comes.
class DialogFit : public QObject {
  public:
    DialogFit(QFileDialog& dialog, QTreeView& list, QListView& sidebar, QSplitter& splitter)
        : QObject(&dialog), dialog_(dialog), list_(list), sidebar_(sidebar), splitter_(splitter) {
        // Qt reads the folder, then each entry's details, on a thread of its own: the
        // changes come in bursts, and one fit after each burst serves them all.
        pending_.setSingleShot(true);
        pending_.setInterval(0);
        connect(&pending_, &QTimer::timeout, this, [this] { fit(); });
        const auto later = [this] { pending_.start(); };
        QAbstractItemModel* files = list.model();
        connect(files, &QAbstractItemModel::rowsInserted, this, later);
        connect(files, &QAbstractItemModel::dataChanged, this, later);
        connect(files, &QAbstractItemModel::layoutChanged, this, later);
        connect(files, &QAbstractItemModel::modelReset, this, later);
        connect(list.verticalScrollBar(), &QScrollBar::valueChanged, this, later);
        connect(list.verticalScrollBar(), &QScrollBar::rangeChanged, this, later);
        connect(sidebar.model(), &QAbstractItemModel::rowsInserted, this, later);
        connect(sidebar.model(), &QAbstractItemModel::dataChanged, this, later);
        // The first fit once the dialog is laid out: the timer runs in its own loop.
        pending_.start();
    }

  private:
    // Widens the columns of details to their texts in view and the header's, in
    // order, so that the last column, which takes what room is left, comes last.
    bool widenDetails() {
        QHeaderView* header = list_.header();
        bool widened = false;
        for (const int column : kDetailColumns) {
            // QTreeView's own reading of the rows in view, public only on its base.
            const int needed =
                std::max(static_cast<const QAbstractItemView&>(list_).sizeHintForColumn(column),
                         header->sectionSizeHint(column));
            int& given = given_[static_cast<std::size_t>(column)];
            if (needed <= given)
                continue;
            given = needed;
            if (header->sectionSize(column) < needed) {
                header->resizeSection(column, needed);
                widened = true;
            }
        }
        return widened;
    }

    void fit() {
        QList<int> sizes = splitter_.sizes();
        if (sizes.size() != 2)
            return;
        // What the list and the sidebar lack, whether they were just widened, Qt
        // brought their widths back from the last dialog, or a long folder brought
        // the list's vertical scroll bar, which takes its width from the columns.
        const bool barShown = list_.verticalScrollBar()->isVisible();
        const bool barCame = barShown && !listBarShown_;
        listBarShown_ = barShown;
        const bool widened = widenDetails() || !fitted_ || barCame;
        const int listLacks =
            widened ? std::max(0, list_.header()->length() - list_.viewport()->width()) : 0;
        const int needs = sidebarNeeds(sidebar_);
        const int sidebarLacks = needs > givenSidebar_ ? std::max(0, needs - sizes[0]) : 0;
        givenSidebar_ = std::max(givenSidebar_, needs);
        fitted_ = true;
        const int added = listLacks + sidebarLacks;
        if (added == 0 || dialog_.screen() == nullptr)
            return;
        sizes[0] += sidebarLacks;
        sizes[1] += listLacks;
        splitter_.setSizes(sizes);
        // Wider by what they take, as far as the screen allows, still centred where it was.
        const QRect free = dialog_.screen()->availableGeometry();
        const int frame = dialog_.frameGeometry().width() - dialog_.width();
        const int width =
            std::min(dialog_.width() + added, std::max(dialog_.width(), free.width() - frame));
        const int left = dialog_.x() - (width - dialog_.width()) / 2;
        dialog_.resize(width, dialog_.height());
        dialog_.move(
            std::clamp(left, free.left(), std::max(free.left(), free.right() + 1 - width - frame)),
            dialog_.y());
    }

    QFileDialog& dialog_;
    QTreeView& list_;
    QListView& sidebar_;
    QSplitter& splitter_;
    QTimer pending_;
    // The widths the texts needed when last fitted, by column, and the sidebar's.
    std::array<int, 4> given_{};
    int givenSidebar_ = 0;
    bool listBarShown_ = false;
    bool fitted_ = false;
};

} // namespace

void fitDetailsAndPlaces(QFileDialog& dialog) {
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (list == nullptr || list->model() == nullptr || sidebar == nullptr ||
        sidebar->model() == nullptr || splitter == nullptr)
        return;
    new DialogFit(dialog, *list, *sidebar, *splitter);
}

} // namespace vexlora::ui
