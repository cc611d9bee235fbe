#pragma once
// What the controllers of a text field see of it: the text, and the view that
// shows it and is told what they did. The multi-line pane and the one-line field
// are both such views, so the same keys, mouse, clipboard, input method and
// context menu serve them.

#include "core/ansi/ansi.hpp"
#include "core/editing/pane_text.hpp"

#include <QList>
#include <QRect>
#include <QString>
#include <QTextLayout>

#include <string_view>
#include <utility>

class QWidget;

namespace vexlora::ui {

// How a view's bytes cross to Qt and back.
struct TextCodec {
    // What the clipboard gives other programs.
    QString (*toClipboard)(std::string_view bytes);
    // Typed, pasted or composed text as bytes.
    AnsiText (*fromText)(QStringView text);
    // One character for every byte, for input methods and assistive tools, whose
    // offsets are then the text's own positions.
    QString (*toCharacters)(std::string_view bytes);
};

// What an input method is composing: shown at the caret, not yet part of the text.
struct Preedit {
    QString text;
    // Where its own caret stands within it, and whether that caret shows.
    int caret = 0;
    bool caretShown = true;
    // The input method's look for parts of it (underlines, highlights), within it.
    QList<QTextLayout::FormatRange> formats;
};

class TextControllers;

class TextView {
  public:
    virtual ~TextView() = default;

    // The widget the events come to and the menus belong to.
    [[nodiscard]] virtual QWidget& widget() = 0;
    [[nodiscard]] virtual PaneText& editable() = 0;
    [[nodiscard]] virtual const PaneText& shown() const = 0;
    [[nodiscard]] virtual const TextCodec& codec() const = 0;
    // The controllers that edit the text, for assistive tools.
    [[nodiscard]] virtual TextControllers& controllers() = 0;

    // Points and rectangles are in the coordinates of widget().
    // The position nearest to a point.
    [[nodiscard]] virtual std::size_t positionAt(QPoint point) const = 0;
    // Whether a point lies on the text, for a drag that leaves it.
    [[nodiscard]] virtual bool showsPoint(QPoint point) const = 0;
    // Where the byte at pos is drawn, and the caret.
    [[nodiscard]] virtual QRect characterRect(std::size_t pos) const = 0;
    [[nodiscard]] virtual QRect caretRect() const = 0;
    // How many lines a page holds; 0 in a one-line view, where Up, Down and the
    // page keys do nothing.
    [[nodiscard]] virtual std::size_t pageLines() const = 0;
    // Scrolls a page along with the caret that PageUp or PageDown moved.
    virtual void scrollPage(bool down) = 0;

    // The caret or the selection moved, the text did not.
    virtual void caretMoved() = 0;
    // A user's edit changed the text as its lastChange() says; the text had
    // `linesBefore` lines before it.
    virtual void userEdited(std::size_t linesBefore) = 0;
    virtual void setPreedit(Preedit preedit) = 0;
    // A user's edit needed more memory than there is; the text is as it was.
    virtual void editFailedForMemory() = 0;
};

} // namespace vexlora::ui
