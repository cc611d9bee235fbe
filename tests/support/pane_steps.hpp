#pragma once
// One edit or move, applied alike to a pane's text and to the plain model, for the
// tests and the fuzz target that run the two side by side.

#include "core/editing/pane_text.hpp"
#include "support/pane_model.hpp"

#include <cstddef>
#include <string_view>

namespace vexlora::test {

inline constexpr unsigned kPaneStepCount = 20;

// Applies step `which` (below kPaneStepCount) with `bytes` to type, paste or set,
// `amount` for a click's place and a page's lines, and whether Shift is held.
// Returns the step's name.
inline const char* applyPaneStep(unsigned which, std::string_view bytes, std::size_t amount,
                                 bool extend, PaneText& pane, PaneModel& model) {
    const auto moved = [&](CaretMove how, auto modelMove) {
        pane.move(how, extend);
        (model.*modelMove)(extend);
    };
    switch (which) {
    case 0:
        pane.type(bytes);
        model.type(bytes);
        return "type";
    case 1:
        pane.type("\r\n");
        model.type("\r\n");
        return "enter";
    case 2:
        pane.insert(bytes);
        model.paste(bytes);
        return "paste";
    case 3:
        pane.backspace();
        model.backspace();
        return "backspace";
    case 4:
        pane.deleteForward();
        model.del();
        return "delete";
    case 5:
        moved(CaretMove::Left, &PaneModel::left);
        return "left";
    case 6:
        moved(CaretMove::Right, &PaneModel::right);
        return "right";
    case 7:
        moved(CaretMove::WordLeft, &PaneModel::wordLeft);
        return "word left";
    case 8:
        moved(CaretMove::WordRight, &PaneModel::wordRight);
        return "word right";
    case 9:
        moved(CaretMove::LineStart, &PaneModel::home);
        return "home";
    case 10:
        moved(CaretMove::LineEnd, &PaneModel::end);
        return "end";
    case 11:
        pane.move(CaretMove::Up, extend);
        model.vertical(-1, extend);
        return "up";
    case 12:
        pane.move(CaretMove::Down, extend);
        model.vertical(1, extend);
        return "down";
    case 13:
        pane.move(CaretMove::PageDown, extend, amount + 1);
        model.vertical(static_cast<long>(amount) + 1, extend);
        return "page down";
    case 14:
        pane.move(CaretMove::PageUp, extend, amount + 1);
        model.vertical(-static_cast<long>(amount) - 1, extend);
        return "page up";
    case 15: {
        const std::size_t pos = amount % (pane.size() + 1);
        pane.setCaret(pos, extend);
        model.place(pos, extend);
        return "click";
    }
    case 16:
        pane.undo();
        model.undo();
        return "undo";
    case 17:
        pane.redo();
        model.redo();
        return "redo";
    case 18:
        pane.takeBack();
        model.takeBack();
        return "take back";
    default:
        if (amount % 2 == 0) {
            pane.selectAll();
            model.selectAll();
            return "select all";
        }
        pane.setText(std::string(bytes));
        model.setText(std::string(bytes));
        return "set by the program";
    }
}

} // namespace vexlora::test
