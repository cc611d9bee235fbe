// A pane's text under any sequence of edits: the buffer, its line index, the caret
// and the history agree with a plain string model after every step.
// Input: one byte per operation, followed by the bytes it types or pastes.

#include "fuzz_check.hpp"

#include "core/editing/pane_text.hpp"
#include "support/pane_model.hpp"
#include "support/pane_steps.hpp"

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
        // The low three bits are the length of what is typed, pasted or set and the
        // amount of a click or a page; the next one is Shift; the rest pick the step.
        const std::size_t length = std::min<std::size_t>(op & 7, input.size());
        const unsigned which = (op >> 4) % test::kPaneStepCount;
        test::applyPaneStep(which, input.substr(0, length), length * (pane.size() + 1) / 8,
                            (op & 8) != 0, pane, model);
        if (which == 0 || which == 2 || which == test::kPaneStepCount - 1)
            input.remove_prefix(length);
        requireSame(pane, model);
    }
    return 0;
}
