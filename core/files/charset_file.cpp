/*
 * Streams a charset file into the caller's reader and returns the outcome of the read.
 */
#include "core/files/charset_file.hpp"

#include <sys/stat.h>

namespace vexlora {

FileRead readCharsetFile(const std::string& path, CharsetReader& reader,
                         std::optional<std::chrono::milliseconds> patience) {
    struct stat info {};
    // A failed stat costs only the size hint.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        reader.expect(static_cast<std::size_t>(info.st_size));
    const FileRead read = readFileToEnd(
        path, [&reader](std::string_view piece) { reader.feed(piece); }, patience);
    // A line cut short by a failed read sets no entry.
    if (read.status == FileRead::Status::Ok)
        reader.finish();
    return read;
}

} // namespace vexlora
