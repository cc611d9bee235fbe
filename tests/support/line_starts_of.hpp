#pragma once
// Every line start of a line index or a pane's text, to compare two of them whole.

#include <cstddef>
#include <vector>

namespace vexlora::test {

template <typename Lines> [[nodiscard]] std::vector<std::size_t> lineStartsOf(const Lines& lines) {
    std::vector<std::size_t> starts;
    for (std::size_t line = 0; line < lines.lineCount(); ++line)
        starts.push_back(lines.lineStart(line));
    return starts;
}

} // namespace vexlora::test
