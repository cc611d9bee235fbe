#include "ui/loop/text_loading.hpp"

#include "ui/loop/app_state.hpp"
#include "ui/loop/refresh.hpp"
#include "ui/session/busy_cursor.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/main_window.hpp"

#include "core/editing/gap_buffer.hpp"
#include "core/files/file_io.hpp"
#include "core/files/loader.hpp"

#include <sys/stat.h>

#include <new>

namespace vexlora::ui {
namespace {

constexpr char kStartupFile[] = "scrolly.txt";

// The size of a regular file, 0 for anything else.
[[nodiscard]] std::size_t regularFileSize(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return 0;
    return static_cast<std::size_t>(info.st_size);
}

} // namespace

void loadTextFile(AppState& app, const std::string& path) {
    const BusyCursor busy(regularFileSize(path.c_str()));
    // The bytes become the input pane's as they are when the cells leave them so.
    FileRead read = readTextFile(path, GapBuffer::roomToGrow);
    if (read.status == FileRead::Status::Ok && read.bytes.empty()) {
        refreshOutput(app);
        return;
    }
    if (read.status == FileRead::Status::Ok) {
        try {
            // The file's bytes become the input's or go before the output is made.
            TextMemory input = takeLoadedText(app.session.table(), std::move(read.bytes));
            read.bytes = AnsiText();
            if (replaceInput(app, std::move(input)))
                return;
        } catch (const std::bad_alloc&) {
        }
    }
    // A file too large for the memory there is cannot be read either.
    app.dialogs.showMessage(QStringLiteral("error"),
                            QStringLiteral("Error reading\n") + displayedPath(path));
}

std::size_t startupBytes(const std::optional<std::string>& firstParameter) {
    return (firstParameter ? regularFileSize(firstParameter->c_str()) : 0) +
           regularFileSize(kStartupFile);
}

void loadStartupFiles(AppState& app, const std::optional<std::string>& firstParameter) {
    if (firstParameter)
        loadTextFile(app, *firstParameter);
    if (regularFileSize(kStartupFile) > 0)
        loadTextFile(app, kStartupFile);
}

void loadDroppedFiles(AppState& app, const std::vector<std::string>& paths) {
    if (!paths.empty())
        loadTextFile(app, paths.front());
}

} // namespace vexlora::ui
