#include "ui/loop/charset_commands.hpp"

#include "ui/loop/app_state.hpp"
#include "ui/loop/refresh.hpp"
#include "ui/window/dialogs.hpp"

#include "core/files/charset.hpp"
#include "core/files/charset_file.hpp"
#include "core/files/file_io.hpp"
#include "core/memory/heap_policy.hpp"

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
    const auto file = writeCharset(app.session.table());
    if (const auto* unwritable = std::get_if<UnwritableEntry>(&file)) {
        // Written anyway, the file would read back into other entries.
        app.dialogs.showMessage(kErrorTitle,
                                QStringLiteral("Ошибка записи кода %1\n").arg(unwritable->code) +
                                    displayedPath(name));
        return;
    }
    const FileWrite written = writeFileReplacing(name, std::get<AnsiText>(file));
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
    FileRead read;
    {
        // What was read goes before the cells take their copies of huge entries.
        CharsetReader reader;
        read = readCharsetFile(name, reader, kLongestPipeRead);
        if (read.status == FileRead::Status::Ok) {
            SubstitutionTable table = app.session.table();
            reader.applyTo(table);
            app.session.setTable(std::move(table));
        }
    }
    if (read.status != FileRead::Status::Ok) {
        // What a long line of a file that failed left in the heap goes back at once.
        returnFreedMemory();
        app.dialogs.showMessage(kErrorTitle,
                                QStringLiteral("Ошибка чтения\n") + displayedPath(name));
        return;
    }
    showTableCells(app);
}

} // namespace vexlora::ui
