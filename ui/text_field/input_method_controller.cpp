/*
 * Carries out what an input method sends and answers what it asks about the text. Both directions
 * count offsets from the start of the range that surrounding() gives, so they have to use the same
 * range. An event is handled in a fixed order: the commit changes the text through the edit
 * runner, then the attributes set the selection and describe the composition, and last the view
 * gets the new composition.
 */
#include "ui/text_field/input_method_controller.hpp"

#include "ui/text_field/edit_runner.hpp"
#include "ui/text_field/text_view.hpp"

#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace vexlora::ui {
namespace {

// How far around the caret an input method reads a line.
constexpr std::size_t kSurroundingReach = std::size_t{1} << 19;

// The position must not lie before the start, as the difference is unsigned.
[[nodiscard]] int offsetIn(std::size_t pos, std::size_t start) {
    return static_cast<int>(std::min<std::size_t>(pos - start, INT_MAX));
}

// `base` moved by a signed offset, kept within from..to.
[[nodiscard]] std::size_t moved(std::size_t base, long long by, std::size_t from, std::size_t to) {
    // The sum is signed so that it may fall below zero before it is clamped: base 10 moved by -15
    // within 4..30 gives 4.
    const long long at = static_cast<long long>(base) + by;
    return std::clamp<long long>(at, static_cast<long long>(from), static_cast<long long>(to));
}

} // namespace

std::pair<std::size_t, std::size_t> InputMethodController::surrounding() const {
    const PaneText& text = view_.shown();
    const std::size_t caret = text.caret();
    std::size_t start = 0;
    std::size_t end = text.size();
    // A page of zero lines marks a one-line text, whose whole content is the line.
    if (view_.pageLines() > 0) {
        const std::size_t line = text.lineOf(caret);
        start = text.lineStart(line);
        end = text.lineEnd(line);
    }
    // Taking off at most the caret's own value keeps the unsigned start from wrapping below zero.
    // The range reaches at most 524288 bytes to either side of the caret.
    start = std::max(start, caret - std::min(caret, kSurroundingReach));
    end = std::min(end, caret + kSurroundingReach);
    return {start, end};
}

void InputMethodController::commit(const QInputMethodEvent& event) {
    const AnsiText bytes = view_.codec().fromText(event.commitString());
    const long long start = event.replacementStart();
    const long long length = event.replacementLength();
    const auto [lineStart, lineEnd] = surrounding();
    edits_.run([&](PaneText& text) {
        // What the commit replaces: the selection, or the range the input method
        // names around the caret, within the line it sees.
        const std::size_t caret = text.caret();
        const std::size_t anchor = text.anchor();
        // A selection takes precedence: the commit then replaces it and the range named by the
        // input method is ignored.
        const bool ranged = !text.hasSelection() && (start != 0 || length != 0);
        if (!ranged)
            return !bytes.empty() && text.type(bytes);
        const std::size_t from = moved(caret, start, lineStart, lineEnd);
        // The length counts from the clamped start, and a negative one gives an empty range.
        const std::size_t to = moved(from, length, from, lineEnd);
        bool changed = false;
        // Selecting the range first lets the usual typing and deleting replace it.
        text.select(from, to);
        try {
            changed = bytes.empty() ? text.deleteSelection() : text.type(bytes);
        } catch (...) {
            // The range was selected only for the replacement, so the caret and anchor go back
            // before run() reports the failure.
            text.select(anchor, caret);
            throw;
        }
        if (!changed) {
            text.select(anchor, caret);
            return false;
        }
        // The caret stays after the text it stood after, as in a line edit: where it
        // was when the commit goes after it, moved along when the change lies before
        // it, past the commit when that takes its place.
        const std::size_t inserted = text.lastChange().inserted;
        // With the caret at 10, replacing the 2 bytes from 5 by 1 byte puts it at 10 - 2 + 1 = 9.
        // A range that starts at the caret and reaches past it meets neither condition, and the
        // caret stays where the edit left it.
        if (start > 0)
            text.setCaret(caret, false);
        else if (to <= caret)
            text.setCaret(caret - (to - from) + inserted, false);
        return true;
    });
}

void InputMethodController::event(const QInputMethodEvent& event) {
    // An event may also delete without committing text, so a replacement length alone is enough.
    if (!event.commitString().isEmpty() || event.replacementLength() > 0)
        commit(event);
    PaneText& text = view_.editable();
    Preedit preedit;
    preedit.text = event.preeditString();
    // Without a cursor attribute the composition's caret stands at its end.
    preedit.caret = static_cast<int>(preedit.text.size());
    bool caretMoved = false;
    for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
        switch (attribute.type) {
        case QInputMethodEvent::Cursor:
            preedit.caret = attribute.start;
            preedit.caretShown = attribute.length != 0;
            break;
        case QInputMethodEvent::TextFormat:
            if (const QTextCharFormat format =
                    qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
                format.isValid())
                preedit.formats.append({attribute.start, attribute.length, format});
            break;
        case QInputMethodEvent::Selection: {
            // Offsets in the text the input method sees.
            const auto [start, end] = surrounding();
            const std::size_t anchor = moved(start, attribute.start, start, end);
            text.select(anchor, moved(anchor, attribute.length, start, end));
            caretMoved = true;
            break;
        }
        default:
            break;
        }
    }
    // An event without composition text passes an empty one on, which ends the composition shown
    // before.
    view_.setPreedit(std::move(preedit));
    if (caretMoved)
        view_.caretMoved();
}

QVariant InputMethodController::query(Qt::InputMethodQuery query) const {
    const PaneText& text = view_.shown();
    const auto [start, end] = surrounding();
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return view_.caretRect();
    case Qt::ImCursorPosition:
        return offsetIn(text.caret(), start);
    case Qt::ImAnchorPosition:
        // The selection may have begun on another line, so its anchor is brought to the nearer end
        // of the range.
        return offsetIn(std::clamp(text.anchor(), start, end), start);
    case Qt::ImSurroundingText:
        return view_.codec().toCharacters(text.bytes().copy(start, end));
    case Qt::ImCurrentSelection:
        return view_.codec().toClipboard(text.selectedText());
    case Qt::ImHints:
        return static_cast<int>(view_.pageLines() > 0 ? Qt::ImhMultiLine : Qt::ImhNone);
    default:
        return {};
    }
}

} // namespace vexlora::ui
