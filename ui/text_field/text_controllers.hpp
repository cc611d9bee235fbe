#pragma once
// The controllers of one text field, each given its view and text: keys, mouse,
// clipboard and primary selection, input method and context menu. The widget
// passes its events here and asks for the edit requests of the window's menu.

#include "ui/text_field/clipboard_controller.hpp"
#include "ui/text_field/context_menu.hpp"
#include "ui/text_field/edit_runner.hpp"
#include "ui/text_field/input_method_controller.hpp"
#include "ui/text_field/key_controller.hpp"
#include "ui/text_field/mouse_controller.hpp"

#include <QPoint>
#include <QString>
#include <QVariant>

class QEvent;

namespace vexlora::ui {

class TextView;

class TextControllers {
  public:
    TextControllers(TextView& view, MenuTexts menuTexts);

    // Handles the events that are the text's own: its keys, the mouse, the input
    // method, the context menu. Returns false for every other event. Mouse events
    // come to a widget at `offset` in the view's widget.
    bool handle(QEvent* event, QPoint offset = {});
    // An invalid value for queries that are not the text's own.
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const;

    // The edit requests of the menus and of assistive tools, as the user's own edits.
    void cut();
    void copy() const;
    void paste();
    void selectAll();
    void undo();
    void redo();
    void deleteSelection();
    // Puts text in place of the selection as a paste does.
    void insertText(const QString& text);

    // Before the program replaces the text: the primary selection keeps what it offered.
    void textWillChange() { primary_.keepOffered(); }

  private:
    TextView& view_;
    MenuTexts menuTexts_;
    PrimarySelection primary_;
    EditRunner edits_;
    ClipboardController clipboard_;
    KeyController keys_;
    MouseController mouse_;
    InputMethodController inputMethod_;
};

} // namespace vexlora::ui
