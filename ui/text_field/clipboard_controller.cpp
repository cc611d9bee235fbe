/*
 * Connects a text to the clipboard and to the X11 primary selection. Copying takes the selected
 * bytes at once, while offer() hands out a callback that reads the text later. That callback is
 * valid only for the text's revision at the time, so EditRunner calls keepOffered() before it runs
 * an edit.
 */
#include "ui/text_field/clipboard_controller.hpp"

#include "ui/text_field/clipboard_bytes.hpp"
#include "ui/text_field/edit_runner.hpp"

#include <QApplication>
#include <QGuiApplication>

namespace vexlora::ui {

// run() calls this inside its try block, so when the offered bytes cannot be stored the edit is
// given up before it touches the text.
void EditRunner::keepOffered() {
    primary_.keepOffered();
}

void EditRunner::refusedIfSo(const PaneText& text) {
    if (text.lastEditRefused())
        QApplication::beep();
}

// The offered data refers to the text, which must therefore still exist when this runs.
PrimarySelection::~PrimarySelection() {
    try {
        keepOffered();
    } catch (const std::bad_alloc&) {
        // The selection stays offered with what the text held; nothing reads it any more.
        if (offered_ != nullptr)
            QGuiApplication::clipboard()->clear(QClipboard::Selection);
    }
}

void PrimarySelection::offer() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const PaneText& text = view_.shown();
    if (!clipboard->supportsSelection() || !text.hasSelection())
        return;
    // Read while the text is as it is now: keepOffered() runs before any change.
    const std::size_t from = text.selectionStart();
    // Both ends are copied into the callback: after 3..8 was offered, a click that collapses the
    // selection still leaves those five bytes to paste.
    const std::size_t to = text.selectionEnd();
    const std::uint64_t revision = text.revision();
    auto* data = new AnsiMimeData(
        [&text, from, to, revision] {
            return text.revision() == revision ? text.bytes().copy(from, to) : AnsiText();
        },
        view_.codec().toClipboard);
    // The clipboard owns the data from here on and may delete it at any time; the QPointer then
    // turns null.
    clipboard->setMimeData(data, QClipboard::Selection);
    offered_ = data;
}

void PrimarySelection::keepOffered() {
    if (offered_ != nullptr)
        offered_->hold();
    // Held data no longer depends on the text, so later edits need not store it again. If hold()
    // throws, the pointer stays set and the destructor can still withdraw the offer.
    offered_ = nullptr;
}

void ClipboardController::copy() const {
    const PaneText& text = view_.shown();
    if (text.hasSelection())
        QGuiApplication::clipboard()->setMimeData(
            new AnsiMimeData(text.selectedText(), view_.codec().toClipboard));
}

void ClipboardController::cut() {
    if (!view_.shown().hasSelection())
        return;
    // The bytes must be copied before the deletion takes them out of the text.
    copy();
    edits_.run([](PaneText& text) { return text.deleteSelection(); });
}

void ClipboardController::paste(QClipboard::Mode mode) {
    const auto fromText = view_.codec().fromText;
    // The clipboard is read inside the edit, after keepOffered(), so pasting the text's own
    // primary selection gets bytes that are already stored. Running out of memory while reading is
    // also handled by run().
    edits_.run([mode, fromText](PaneText& text) {
        const std::optional<AnsiText> bytes =
            pastedBytes(QGuiApplication::clipboard()->mimeData(mode), fromText);
        return bytes && text.insert(*bytes);
    });
}

bool ClipboardController::canPaste() const {
    return pastedBytes(QGuiApplication::clipboard()->mimeData(), view_.codec().fromText)
        .has_value();
}

} // namespace vexlora::ui
