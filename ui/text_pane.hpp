#pragma once
// A multi-line pane holding Windows-1251 text, read and written as bytes.

#include "core/ansi.hpp"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <optional>

namespace vexlora::ui {

class TextPane : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TextPane(QWidget* parent);

    [[nodiscard]] AnsiText bytes() const;
    // The bytes read back from the document itself, where bytes() may answer
    // from what the program last set.
    [[nodiscard]] AnsiText documentBytes() const;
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

    // Whether a soft break (see line_folding.hpp) comes right before `block`.
    [[nodiscard]] static bool startsAfterSoftBreak(const QTextBlock& block);

  signals:
    // The user changed the text: typing, cut, paste, undo.
    void edited();

  protected:
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Replaces what differs between the pane's bytes `old` and `now`.
    void replaceBytes(std::string_view old, std::string_view now);
    // Makes the document hold `shown`, folded, with a fresh history.
    void showWhole(QString shown);
    // Replaces the document's characters from `from` to `to` with `shown`, folding
    // the lines it touches; `from` and `to` lie at no soft break's far side.
    void replaceFolded(int from, int to, QString shown);
    // Marks `block` and the `softBreaks.size()` blocks after it as after a soft
    // break or not.
    void markBreaks(QTextBlock block, bool firstAfterSoftBreak,
                    const std::vector<bool>& softBreaks);

    // The document position of the `index`th character of the text without soft
    // breaks; a position at a soft break is the end of the piece before it.
    [[nodiscard]] int documentPosition(qsizetype index) const;
    // `position`, moved over the soft breaks right of it or left of it.
    [[nodiscard]] int pastSoftBreaks(int position) const;
    [[nodiscard]] int beforeSoftBreaks(int position) const;

    // Inserts `shown` at the caret; its line breaks are real even inside a piece
    // that follows a soft break.
    void insertWithRealBreaks(QStringView shown);

    void remember(AnsiText bytes);

    // What the program last put into the pane, valid until the user edits it:
    // saves reading the whole document back on every refresh.
    AnsiText lastShown_;
    bool lastShownValid_ = false;
    bool settingText_ = false;
    // Whether the program has put a soft break into the document since it last set
    // its whole text: reading the pane can skip looking for them when not.
    bool mayHoldSoftBreaks_ = false;
};

} // namespace vexlora::ui
