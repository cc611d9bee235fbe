#include "ui/loop/text_loading.hpp"

#include "ui/loop/app_state.hpp"
#include "ui/window/dialogs.hpp"
#include "ui/window/main_window.hpp"
#include "ui/loop/refresh.hpp"

#include "core/files/file_io.hpp"
#include "core/editing/gap_buffer.hpp"
#include "core/files/loader.hpp"

#include <sys/stat.h>

#include <new>

namespace vexlora::ui {
namespace {

constexpr char kStartupFile[] = "scrolly.txt";

[[nodiscard]] bool sizeIsAboveZero(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

} // namespace

void loadTextFile(AppState& app, const std::string& path) {
    // The bytes become the input pane's as they are when the cells leave them so.
    FileRead read = readTextFile(path, GapBuffer::roomToGrow);
    if (read.status == FileRead::Status::Ok && read.bytes.empty()) {
        refreshOutput(app);
        return;
    }
    if (read.status == FileRead::Status::Ok) {
        try {
            // The file's bytes become the input's or go before the output is made.
            TextMemory input = takeLoadedText(app.table, std::move(read.bytes));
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

void loadStartupFiles(AppState& app, const std::optional<std::string>& firstParameter) {
    if (firstParameter)
        loadTextFile(app, *firstParameter);
    if (sizeIsAboveZero(kStartupFile))
        loadTextFile(app, kStartupFile);
}

void loadDroppedFiles(AppState& app, const std::vector<std::string>& paths) {
    if (!paths.empty())
        loadTextFile(app, paths.front());
}

} // namespace vexlora::ui
