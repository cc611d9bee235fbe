/*
 * Presents a text pane to assistive tools through Qt's accessibility interfaces, for reading,
 * selecting, locating and editing its text. Qt counts characters in int and the pane counts bytes
 * in std::size_t; one byte is shown as one character, so position() and offset() need only clamp
 * between the two. Reading goes straight to the pane's text, while changes go through the pane's
 * own methods. Qt gets the interface from a factory, which has to be installed before a pane's
 * interface is first asked for.
 */
#include "ui/text_field/pane_accessible.hpp"

#include "ui/text_field/ansi_qstring.hpp"
#include "ui/text_field/text_pane.hpp"

#include <QAccessibleWidget>

#include <algorithm>
#include <climits>

namespace vexlora::ui {
namespace {

// The whole text is given as the value only up to this size; beyond it, the caret's line.
constexpr std::size_t kWholeValue = std::size_t{1} << 20;

class PaneAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
  public:
    explicit PaneAccessible(TextPane* pane)
        : QAccessibleWidget(pane, QAccessible::EditableText), pane_(pane) {}

    // The result travels as void*, so each cast has to pick the very base that Qt will cast back
    // to; the bases lie at different addresses within the object.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Value)
            return QAccessibleWidget::text(t);
        const PaneText& pane = pane_->text();
        // A text of exactly 1048576 bytes is still given whole; with one byte more only the
        // caret's line is copied and converted.
        if (pane.size() <= kWholeValue)
            return text(0, count());
        const std::size_t line = pane.lineOf(pane.caret());
        return text(offset(pane.lineStart(line)), offset(pane.lineEnd(line)));
    }

    // ---- Reading
    [[nodiscard]] int characterCount() const override { return count(); }

    [[nodiscard]] QString text(int startOffset, int endOffset) const override {
        const std::size_t from = position(startOffset);
        // An end before the start gives an empty string: offsets 5 and 2 become the range 5 to 5.
        const std::size_t to = std::max(from, position(endOffset));
        const AnsiText bytes = pane_->text().bytes().copy(from, to);
        QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
        // Exactly one QChar for a byte keeps string indexes equal to byte positions. The cast to
        // unsigned char keeps bytes above 0x7F from turning negative where char is signed.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out[static_cast<qsizetype>(i)] =
                QChar(characterOf(static_cast<unsigned char>(bytes[i])));
        return out;
    }

    [[nodiscard]] QString textAtOffset(int at, QAccessible::TextBoundaryType boundary,
                                       int* startOffset, int* endOffset) const override {
        const auto [from, to] = unitAt(position(at), boundary);
        *startOffset = offset(from);
        *endOffset = offset(to);
        return text(*startOffset, *endOffset);
    }

    [[nodiscard]] QString textBeforeOffset(int at, QAccessible::TextBoundaryType boundary,
                                           int* startOffset, int* endOffset) const override {
        // The byte just before the current unit belongs to the previous one, so that unit is
        // looked up there. By characters, offset 5 gives from = 5, and the unit at 4 is 4 to 5. A
        // unit starting at 0 has nothing before it.
        const std::size_t from = unitAt(position(at), boundary).first;
        if (from == 0) {
            *startOffset = *endOffset = 0;
            return {};
        }
        return textAtOffset(offset(from - 1), boundary, startOffset, endOffset);
    }

    [[nodiscard]] QString textAfterOffset(int at, QAccessible::TextBoundaryType boundary,
                                          int* startOffset, int* endOffset) const override {
        // The end of a unit is exclusive, so it is also the first position of the next one. By
        // characters in a text of 10, offset 5 leads to the unit 6 to 7, while offset 9 ends at 10
        // and gives an empty string with both offsets 10.
        const std::size_t to = unitAt(position(at), boundary).second;
        if (to >= pane_->text().size()) {
            *startOffset = *endOffset = count();
            return {};
        }
        return textAtOffset(offset(to), boundary, startOffset, endOffset);
    }

    // No formatting is reported: the run is empty and starts and ends at the offset asked about.
    [[nodiscard]] QString attributes(int at, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = at;
        return {};
    }

    // ---- Caret and selection
    [[nodiscard]] int cursorPosition() const override { return offset(pane_->text().caret()); }
    // The parameter hides the method of the same name, hence this->.
    void setCursorPosition(int position) override { pane_->setCaret(this->position(position)); }

    // The text has one selection or none, so the bool serves as the count, 1 or 0.
    [[nodiscard]] int selectionCount() const override { return pane_->text().hasSelection(); }
    void selection(int index, int* startOffset, int* endOffset) const override {
        const PaneText& text = pane_->text();
        // An index other than 0, or a text with nothing selected, gives the empty range 0 to 0.
        const bool any = index == 0 && text.hasSelection();
        *startOffset = any ? offset(text.selectionStart()) : 0;
        *endOffset = any ? offset(text.selectionEnd()) : 0;
    }
    void addSelection(int startOffset, int endOffset) override {
        // With room for a single selection, adding one replaces what was selected.
        setSelection(0, startOffset, endOffset);
    }
    // The selection is dropped by placing the caret where it already stands.
    void removeSelection(int) override { pane_->setCaret(pane_->text().caret()); }
    void setSelection(int, int startOffset, int endOffset) override {
        pane_->select(position(startOffset), position(endOffset));
    }

    // ---- Geometry
    [[nodiscard]] QRect characterRect(int at) const override {
        // The pane answers in its own coordinates and Qt expects the screen's; only the corner
        // needs mapping, as the size stays the same. offsetAtPoint() maps the other way.
        const QRect local = pane_->characterRect(position(at));
        return QRect(pane_->mapToGlobal(local.topLeft()), local.size());
    }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
        return offset(pane_->positionAtPoint(pane_->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int) override { pane_->setCaret(position(startIndex)); }

    // ---- Editing, as the user's own edits
    void deleteText(int startOffset, int endOffset) override {
        pane_->select(position(startOffset), position(endOffset));
        pane_->deleteSelection();
    }
    void insertText(int at, const QString& text) override {
        pane_->setCaret(position(at));
        pane_->insertText(text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        // The range is selected first so that the inserted text takes its place; an empty range,
        // such as 4 to 4, makes this a plain insertion.
        pane_->select(position(startOffset), position(endOffset));
        pane_->insertText(text);
    }

  private:
    [[nodiscard]] int count() const { return offset(pane_->text().size()); }
    // Positions past INT_MAX are all reported as INT_MAX, since a plain cast could turn them
    // negative.
    [[nodiscard]] static int offset(std::size_t pos) {
        return static_cast<int>(std::min<std::size_t>(pos, INT_MAX));
    }
    // Negative offsets are raised to 0 before the cast, which would otherwise make them huge and
    // land them at the end. In a text of 10 bytes, -1 gives 0, 4 gives 4 and 99 gives 10.
    [[nodiscard]] std::size_t position(int at) const {
        return std::min(static_cast<std::size_t>(std::max(at, 0)), pane_->text().size());
    }

    // The character, word or line around pos; a line with its break.
    [[nodiscard]] std::pair<std::size_t, std::size_t>
    unitAt(std::size_t pos, QAccessible::TextBoundaryType boundary) const {
        const PaneText& text = pane_->text();
        const std::size_t size = text.size();
        switch (boundary) {
        case QAccessible::CharBoundary:
            // At the end of the text both bounds are the size, an empty unit.
            return {std::min(pos, size), std::min(pos + 1, size)};
        case QAccessible::WordBoundary:
            return text.wordAt(pos);
        case QAccessible::NoBoundary:
            return {0, size};
        // Sentences and paragraphs are not told apart from lines: all three leave the switch for
        // the line lookup below.
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary:
            break;
        }
        const std::size_t line = text.lineOf(pos);
        const std::size_t next = line + 1 < text.lineCount() ? text.lineStart(line + 1) : size;
        return {text.lineStart(line), next};
    }

    TextPane* pane_;
};

// Qt offers the class name of the object and then those of its base classes, so the string must
// match the name with its namespaces and has to change with them. Returning null leaves the object
// to other factories; a returned interface belongs to Qt.
QAccessibleInterface* paneFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("vexlora::ui::TextPane") && object != nullptr &&
        object->isWidgetType())
        return new PaneAccessible(static_cast<TextPane*>(object));
    return nullptr;
}

} // namespace

void installPaneAccessibility() {
    // A local static is initialised once, so the factory is installed by the first call and later
    // calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(paneFactory);
        return true;
    }();
    (void)installed;
}

} // namespace vexlora::ui
