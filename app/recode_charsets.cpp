/*
 * Reads charset files through a CharsetReader and writes tables back out. Saving takes two steps:
 * prepareSave turns a table into file bytes in memory and queues them, and writeSaves puts the
 * queue on disk. Each function returns nothing on success or a finished message to report.
 */
#include "recode_charsets.hpp"

#include "recode_io.hpp"

#include "core/files/charset_file.hpp"
#include "core/files/file_io.hpp"

#include <unistd.h>
#include <variant>

namespace vexlora {

std::optional<std::string> loadCharset(const std::string& path, CharsetReader& reader) {
    const FileRead read = readCharsetFile(path, reader);
    if (read.status != FileRead::Status::Ok)
        return failure(path, read.error);
    return std::nullopt;
}

std::optional<std::string> prepareSave(const SubstitutionTable& table, const std::string& path,
                                       std::vector<PendingSave>& saves) {
    auto file = writeCharset(table);
    if (const auto* unwritable = std::get_if<UnwritableEntry>(&file))
        return quotedName(path) + ": cannot save entry " + std::to_string(unwritable->code) +
               ": a charset file would not give it back";
    saves.push_back({path, std::move(std::get<AnsiText>(file))});
    return std::nullopt;
}

std::optional<std::string> writeSaves(const std::vector<PendingSave>& saves) {
    for (const PendingSave& save : saves) {
        // Lives for one save, so the signal mask is back as it was before the next path is looked
        // at.
        const BrokenPipeAsFailure reported(reportsBrokenPipe(save.path));
        const FileWrite written = writeFileReplacing(save.path, save.contents);
        // The first failure ends the loop: files already saved stay written and later ones are not
        // tried.
        if (written.status != FileWrite::Status::Ok)
            return failure(save.path, written.error);
    }
    return std::nullopt;
}

} // namespace vexlora
