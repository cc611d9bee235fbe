#pragma once
// A single-line field (a code cell or the substitution field) holding
// Windows-1251 text, read and written as bytes.
//
// The field keeps the bytes itself. Qt's line edit lays out and draws its whole
// text, so it is given at most kPieceLength characters of a longer text at a
// time, the piece around the caret; what the user does in the piece is applied
// to the whole text, and the piece moves along when the caret reaches its edge.

#include "core/ansi/ansi.hpp"

#include <QClipboard>
#include <QFont>
#include <QLineEdit>

#include <optional>

namespace vexlora::ui {

class LineField : public QLineEdit {
    Q_OBJECT
  public:
    // The most characters Qt is given at once: several times what the widest
    // field shows, a trifle to lay out.
    static constexpr std::size_t kPieceLength = 1024;
    // Typing into a piece lets it grow up to this before it is cut down again.
    static constexpr std::size_t kMostHeld = 2 * kPieceLength;

    explicit LineField(QWidget* parent);

    // What a field keeps of `bytes`: all but NUL, which it cannot hold.
    [[nodiscard]] static AnsiText held(AnsiText bytes);

    [[nodiscard]] const AnsiText& bytes() const { return whole_; }
    // Raises no notification.
    void setBytes(AnsiText bytes);
    // Empties the whole text, not only the piece; raises no notification.
    void clear() { setBytes({}); }

    // The clipboard gets the text itself: control pictures become the control
    // characters they show, as a copy from a pane gives them. These hide the
    // line edit's own editing functions, which know only the piece; select all
    // takes the whole text, and the others then work on all of it.
    void cut();
    void copy() const;
    void paste();
    void del();
    void selectAll();

    void setHighlighted(bool highlighted);
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }

  signals:
    // The user changed the text: typing, cut, paste, delete, undo.
    void edited();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // A range of the whole text, in bytes.
    struct Range {
        std::size_t from = 0;
        std::size_t to = 0;
    };
    // A selection that reaches beyond the piece, with the line edit's selection
    // it was shown as; it lasts while that selection does.
    struct WideSelection {
        Range range;
        int start = 0;
        int length = 0;
        int cursor = 0;
    };

    // Shows the piece that holds `caret` and, if it fits, `anchor`, with the
    // selection between them.
    void showPiece(std::size_t caret, std::size_t anchor);
    void selectWide(Range range, bool caretAtEnd);
    // Takes the line edit's new text of the piece into the whole text.
    void takeText(const QString& text);
    // Replaces a range of the whole text and puts the caret after the new bytes.
    void replace(Range range, std::string_view bytes);
    // Pasted text replaces the selection.
    // What a paste from the clipboard or the X11 selection brings, as the field holds it.
    [[nodiscard]] static AnsiText pasted(QClipboard::Mode mode);
    void insertPasted(QClipboard::Mode mode);
    // The selection in the whole text, also one wider than the piece.
    [[nodiscard]] Range selection() const;
    [[nodiscard]] std::optional<Range> wideSelection() const;
    // The end of the selection away from the caret; the caret when nothing is selected.
    [[nodiscard]] std::size_t anchor() const;
    [[nodiscard]] bool showsPart() const { return pieceLength_ < whole_.size(); }
    // Moves the piece along when the caret has reached its edge.
    void followCaret();
    // Narrows the font so that a short text fits the field whole.
    void fitText();

    AnsiText whole_;
    std::size_t pieceStart_ = 0;
    std::size_t pieceLength_ = 0;
    // The piece's text as the field last took it.
    QString pieceText_;
    std::optional<WideSelection> wide_;
    bool settingPiece_ = false;
    QFont baseFont_;
    QPalette defaultPalette_;
    bool highlighted_ = false;
};

} // namespace vexlora::ui
