#include "dialogs.hpp"

#include "line_width_prompt.hpp"
#include "main_window.hpp"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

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

void QtDialogs::showMessage(const QString& title, const QString& text) {
    // Owned by the window only while it is in the foreground.
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok,
                    window_.isActiveWindow() ? &window_ : nullptr);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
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
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The open dialog accepts a name that does not exist: reading it then fails
    // with a message naming it.
    dialog.setFileMode(QFileDialog::AnyFile);
    const bool accepted = dialog.exec() == QDialog::Accepted;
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
