#include "core/files/charset_file.hpp"

namespace vexlora {

FileRead readCharsetFile(const std::string& path, CharsetReader& reader,
                         std::optional<std::chrono::milliseconds> patience) {
    const FileRead read = readFileToEnd(
        path, [&reader](std::string_view piece) { reader.feed(piece); }, patience);
    if (read.status == FileRead::Status::Ok)
        reader.finish();
    return read;
}

} // namespace vexlora
