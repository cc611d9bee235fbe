#pragma once
// What the panes and fields put on the clipboard and take from it. Other programs
// get the text as Unicode; Vexlora itself gets the exact bytes under their own type,
// so copying and pasting between its panes and fields keeps every byte.

#include "core/ansi/ansi.hpp"

#include <QMimeData>

#include <functional>
#include <optional>
#include <string_view>

namespace vexlora::ui {

inline constexpr char kAnsiMimeType[] = "text/plain;charset=windows-1251";

// Clipboard data made from bytes only when a program asks for it: copying a large
// selection costs one copy of its bytes, and the X11 primary selection nothing until
// it is pasted.
class AnsiMimeData : public QMimeData {
    Q_OBJECT
  public:
    // How the bytes read as Unicode text for other programs.
    using ToText = QString (*)(std::string_view);

    // Bytes fetched at the moment they are asked for, such as a pane's current selection.
    explicit AnsiMimeData(std::function<AnsiText()> current, ToText toText)
        : current_(std::move(current)), toText_(toText) {}
    // Bytes kept as they are now.
    AnsiMimeData(AnsiText bytes, ToText toText) : held_(std::move(bytes)), toText_(toText) {}

    // Serves from now on the bytes it would serve now, whatever becomes of their
    // source. Throws std::bad_alloc and changes nothing when they cannot be kept.
    void hold();

    [[nodiscard]] QStringList formats() const override;
    [[nodiscard]] bool hasFormat(const QString& mimeType) const override;

  protected:
    [[nodiscard]] QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    std::function<AnsiText()> current_;
    AnsiText held_;
    ToText toText_;
};

// What pasting `data` inserts: the exact bytes where Vexlora put them, otherwise the
// text made into bytes by `fromText`; nothing when it holds no text.
[[nodiscard]] std::optional<AnsiText> pastedBytes(const QMimeData* data,
                                                  AnsiText (*fromText)(QStringView));

} // namespace vexlora::ui
