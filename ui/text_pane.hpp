#pragma once
// A multi-line pane holding Windows-1251 text, read and written as bytes.

#include "core/ansi.hpp"

#include <QPlainTextEdit>

#include <optional>

namespace vexlora::ui {

class TextPane : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TextPane(QWidget* parent);

    [[nodiscard]] AnsiText bytes() const;
    // Replaces the whole text; raises no notification.
    void setBytes(AnsiText bytes);
    // Makes the pane hold exactly `bytes` with the same first visible line,
    // replacing only the region that differs and nothing when nothing does;
    // raises no notification.
    void showBytes(AnsiText bytes);

    [[nodiscard]] int firstVisibleLine() const;
    void scrollToLine(int line);

    // The byte right of the caret (the start of the selection), nothing at the end.
    [[nodiscard]] std::optional<unsigned char> byteAtCaret() const;

  signals:
    // The user changed the text: typing, cut, paste, undo.
    void edited();

  protected:
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    // Replaces what differs between the pane's bytes `old` and `now`.
    void replaceBytes(std::string_view old, std::string_view now);

    void remember(AnsiText bytes);

    // What the program last put into the pane, valid until the user edits it:
    // saves reading the whole document back on every refresh.
    AnsiText lastShown_;
    bool lastShownValid_ = false;
    bool settingText_ = false;
};

} // namespace vexlora::ui
