#include "ui/loop/charset_commands.hpp"

#include "ui/loop/app_state.hpp"
#include "ui/loop/refresh.hpp"
#include "ui/window/dialogs.hpp"

#include "core/files/charset.hpp"
#include "core/files/file_io.hpp"

namespace vexlora::ui {
namespace {

const QString kErrorTitle = QStringLiteral("Ошибка");
// A pipe or a FIFO is read for this long at most: a writer that has not finished
// by then, or never came, would freeze the window; it is a read error instead.
constexpr std::chrono::seconds kLongestPipeRead{2};

} // namespace

void saveCharsetFile(AppState& app) {
    const std::string chosen = app.dialogs.askSaveFileName();
    if (chosen.empty())
        return;
    const std::string name = withCharsetExtension(chosen);
    const FileWrite written = writeFileReplacing(name, writeCharset(app.session.table()));
    switch (written.status) {
    case FileWrite::Status::Ok:
        break;
    case FileWrite::Status::CannotCreate:
        app.dialogs.showMessage(kErrorTitle,
                                QStringLiteral("Ошибка создания файла\n") + displayedPath(name));
        break;
    case FileWrite::Status::WriteFailed:
        app.dialogs.showMessage(kErrorTitle,
                                QStringLiteral("Ошибка записи файла\n") + displayedPath(name));
        break;
    }
}

void openCharsetFile(AppState& app) {
    const std::string name = app.dialogs.askOpenFileName();
    if (name.empty())
        return;
    FileRead read = readFileToEnd(name, kLongestPipeRead);
    if (read.status != FileRead::Status::Ok) {
        app.dialogs.showMessage(kErrorTitle,
                                QStringLiteral("Ошибка чтения\n") + displayedPath(name));
        return;
    }
    SubstitutionTable table = app.session.table();
    readCharset(table, read.bytes);
    // The file's bytes go before the cells take their copies of huge entries.
    read = FileRead{};
    app.session.setTable(std::move(table));
    showTableCells(app);
}

} // namespace vexlora::ui
