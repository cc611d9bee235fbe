#include "ui/window/dialogs.hpp"

#include "ui/window/file_dialog_fit.hpp"
#include "ui/window/fixed_size_hints.hpp"
#include "ui/window/line_width_prompt.hpp"
#include "ui/window/main_window.hpp"
#include "ui/window/russian_file_details.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>

namespace vexlora::ui {

void showOutOfMemory(Dialogs& dialogs) {
    dialogs.showMessage(QStringLiteral("error"), QStringLiteral("Недостаточно памяти"));
}

QString displayedPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

void QtDialogs::reactivateWindow() {
    window_.activateWindow();
}

namespace {

// What a window manager puts beside a title: the window's icon and its buttons.
constexpr int kTitleBarDecorations = 150;
// Where Qt's file dialog keeps the URL of each place of its sidebar.
constexpr int kSidebarUrlRole = Qt::UserRole + 1;

const QString kCharsetPlaceName = QStringLiteral("Наборы Vexlora");

// A box as wide as its text alone would have its title cut to "…".
void makeRoomForTitle(QMessageBox& box) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int room = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarDecorations;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// The sidebar names a place after its folder, and names it so again whenever it
// refreshes the place; the bundled charsets keep a name of their own.
void addSidebarPlace(QFileDialog& dialog, const QString& folder, const QString& name) {
    const QUrl url = QUrl::fromLocalFile(folder);
    QList<QUrl> places = dialog.sidebarUrls();
    places.removeAll(url);
    places.push_back(url);
    dialog.setSidebarUrls(places);
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (sidebar == nullptr || sidebar->model() == nullptr)
        return;
    QAbstractItemModel* model = sidebar->model();
    const auto rename = [model, url, name] {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex place = model->index(row, 0);
            if (place.data(kSidebarUrlRole).toUrl() == url && place.data().toString() != name)
                model->setData(place, name);
        }
    };
    rename();
    QObject::connect(model, &QAbstractItemModel::dataChanged, &dialog, rename);
}

} // namespace

void QtDialogs::showMessage(const QString& title, const QString& text) {
    // Owned by the window only while it is in the foreground.
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok,
                    window_.isActiveWindow() ? &window_ : nullptr);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    offerNoResizing(box);
    makeRoomForTitle(box);
    // A plain OK button, without the icon some styles put on it.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
    reactivateWindow();
}

std::string QtDialogs::askFileName(const QString& title, bool saving) {
    QFileDialog dialog(&window_, title, QDir::currentPath(), QStringLiteral("Charset (*.charset)"));
    dialog.setObjectName(saving ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new RussianFileDetails(&dialog));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The open dialog accepts a name that does not exist: reading it then fails
    // with a message naming it.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt keeps the sidebar in its settings when the dialog goes: the place is
    // taken out again, so that nothing of it is kept.
    const QList<QUrl> places = dialog.sidebarUrls();
    if (!charsetFolder_.isEmpty())
        addSidebarPlace(dialog, charsetFolder_, kCharsetPlaceName);
    fitDetailsAndPlaces(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    dialog.setSidebarUrls(places);
    reactivateWindow();
    if (!accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

std::string QtDialogs::askSaveFileName() {
    return askFileName(QStringLiteral("Сохранить файл как"), true);
}

std::string QtDialogs::askOpenFileName() {
    return askFileName(QStringLiteral("Открыть файл"), false);
}

AnsiText QtDialogs::askLineWidth() {
    LineWidthPrompt prompt(&window_);
    const AnsiText answer = prompt.ask();
    reactivateWindow();
    return answer;
}

} // namespace vexlora::ui
