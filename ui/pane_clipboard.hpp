#pragma once
// What a pane puts on the clipboard and takes from it. Other programs get the text
// as Unicode; Vexlora itself gets the exact bytes under their own type, so copying
// and pasting between its fields keeps every byte.

#include "core/ansi.hpp"

#include <QMimeData>

#include <functional>
#include <optional>

namespace vexlora::ui {

inline constexpr char kAnsiMimeType[] = "text/plain;charset=windows-1251";

// Clipboard data made from bytes only when a program asks for it: copying a large
// selection costs one copy of its bytes, and the X11 primary selection nothing until
// it is pasted.
class AnsiMimeData : public QMimeData {
    Q_OBJECT
  public:
    // Bytes fetched at the moment they are asked for, such as a pane's current selection.
    explicit AnsiMimeData(std::function<AnsiText()> current) : current_(std::move(current)) {}
    // Bytes kept as they are now.
    explicit AnsiMimeData(AnsiText bytes) : held_(std::move(bytes)) {}

    [[nodiscard]] QStringList formats() const override;
    [[nodiscard]] bool hasFormat(const QString& mimeType) const override;

  protected:
    [[nodiscard]] QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    std::function<AnsiText()> current_;
    AnsiText held_;
};

// What pasting `data` inserts into a pane: the exact bytes where Vexlora put them,
// otherwise the text made into bytes; nothing when it holds no text.
[[nodiscard]] std::optional<AnsiText> pastedBytes(const QMimeData* data);

} // namespace vexlora::ui
