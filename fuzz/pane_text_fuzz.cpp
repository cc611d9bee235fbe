// A pane's text under any sequence of edits: the buffer, its line index, the caret
// and the history agree with a plain string model after every step.
// Input: one byte per operation, followed by the bytes it types or pastes.

#include "fuzz_check.hpp"

#include "core/pane_text.hpp"
#include "support/pane_model.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vexlora;
using vexlora::test::PaneModel;

namespace {

void requireSame(const PaneText& pane, const PaneModel& model) {
    FUZZ_REQUIRE(pane.text() == model.text);
    FUZZ_REQUIRE(pane.caret() == model.caret);
    FUZZ_REQUIRE(pane.anchor() == model.anchor);
    FUZZ_REQUIRE(pane.canUndo() == model.canUndo());
    FUZZ_REQUIRE(pane.canRedo() == model.canRedo());
    const auto starts = model.lineStarts();
    FUZZ_REQUIRE(pane.lineCount() == starts.size());
    for (std::size_t line = 0; line < starts.size(); ++line) {
        FUZZ_REQUIRE(pane.lineStart(line) == starts[line]);
        FUZZ_REQUIRE(pane.lineEnd(line) == model.lineEnd(line));
    }
    FUZZ_REQUIRE(pane.columnOf(pane.caret()) == model.column(model.caret));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    PaneText pane;
    PaneModel model;
    while (!input.empty()) {
        const auto op = static_cast<unsigned char>(input.front());
        input.remove_prefix(1);
        // The low bits give the length of what is typed or pasted, or the extend flag.
        const std::size_t length = std::min<std::size_t>(op & 7, input.size());
        const std::string_view bytes = input.substr(0, length);
        const bool extend = (op & 1) != 0;
        switch (op >> 3) {
        case 0:
            pane.type(bytes);
            model.type(bytes);
            input.remove_prefix(length);
            break;
        case 1:
            pane.insert(bytes);
            model.paste(bytes);
            input.remove_prefix(length);
            break;
        case 2:
            pane.backspace();
            model.backspace();
            break;
        case 3:
            pane.deleteForward();
            model.del();
            break;
        case 4:
            pane.move(CaretMove::Left, extend);
            model.left(extend);
            break;
        case 5:
            pane.move(CaretMove::Right, extend);
            model.right(extend);
            break;
        case 6:
            pane.move(CaretMove::Up, extend);
            model.vertical(-1, extend);
            break;
        case 7:
            pane.move(CaretMove::Down, extend);
            model.vertical(1, extend);
            break;
        case 8:
            pane.move(CaretMove::WordLeft, extend);
            model.wordLeft(extend);
            break;
        case 9:
            pane.move(CaretMove::WordRight, extend);
            model.wordRight(extend);
            break;
        case 10:
            pane.move(CaretMove::LineStart, extend);
            model.home(extend);
            break;
        case 11:
            pane.move(CaretMove::LineEnd, extend);
            model.end(extend);
            break;
        case 12:
            pane.undo();
            model.undo();
            break;
        case 13:
            pane.redo();
            model.redo();
            break;
        case 14: {
            const std::size_t pos = length * (pane.size() + 1) / 8;
            pane.setCaret(pos, extend);
            model.place(pos, extend);
            break;
        }
        case 15:
            pane.selectAll();
            model.selectAll();
            break;
        case 16:
            pane.move(CaretMove::PageDown, extend, length + 1);
            model.vertical(static_cast<long>(length) + 1, extend);
            break;
        case 17:
            pane.move(CaretMove::PageUp, extend, length + 1);
            model.vertical(-static_cast<long>(length) - 1, extend);
            break;
        default:
            pane.setText(std::string(bytes));
            model.setText(std::string(bytes));
            input.remove_prefix(length);
            break;
        }
        requireSame(pane, model);
    }
    return 0;
}
