#include "ui/window/charset_folder.hpp"

#include <QDir>
#include <QFileInfo>

namespace vexlora::ui {

QString bundledCharsetFolder(const QString& programFolder) {
    // Both paths are relative to the program's folder and come from the build.
    for (const char* relative : {VEXLORA_INSTALLED_CHARSETS, VEXLORA_BUILD_TREE_CHARSETS}) {
        const QString folder = QDir::cleanPath(QDir(programFolder).filePath(relative));
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

} // namespace vexlora::ui
