#pragma once
// Where the bundled charsets are, found from the program's own folder.

#include <QString>

namespace vexlora::ui {

// The installed folder (<prefix>/share/vexlora/charsets beside <prefix>/bin), else
// the one a build tree writes beside the folder of its program; empty when neither
// exists.
[[nodiscard]] QString bundledCharsetFolder(const QString& programFolder);

} // namespace vexlora::ui
