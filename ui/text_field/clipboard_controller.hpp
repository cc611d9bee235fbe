#pragma once
// A text's clipboard: cut, copy and paste, and the X11 primary selection, which
// the middle button pastes. What is offered as the primary selection stays what
// was selected when it was offered, also once the selection moves or the text
// changes: a middle click that collapses the selection still pastes it.

#include "ui/text_field/text_view.hpp"

#include <QClipboard>
#include <QPointer>

namespace vexlora::ui {

class AnsiMimeData;
class EditRunner;

class PrimarySelection {
  public:
    explicit PrimarySelection(TextView& view) : view_(view) {}
    // What was offered keeps its bytes when the text goes.
    ~PrimarySelection();
    PrimarySelection(const PrimarySelection&) = delete;
    PrimarySelection& operator=(const PrimarySelection&) = delete;

    // Offers the selection. Its bytes are read only when another program asks for
    // them, as long as the text stays as it is.
    void offer();
    // Before the text changes: what was offered takes its bytes along.
    void keepOffered();

  private:
    TextView& view_;
    QPointer<AnsiMimeData> offered_;
};

class ClipboardController {
  public:
    ClipboardController(TextView& view, EditRunner& edits) : view_(view), edits_(edits) {}

    void copy() const;
    void cut();
    void paste(QClipboard::Mode mode = QClipboard::Clipboard);
    // Whether the clipboard holds anything a paste would insert.
    [[nodiscard]] bool canPaste() const;

  private:
    TextView& view_;
    EditRunner& edits_;
};

} // namespace vexlora::ui
