/*
 * Reads a split width and hands the capital repairs to the best kernel, while Capitaliser keeps
 * the mode and the pending raise between calls.
 */
#include "core/tools/tools.hpp"

#include "core/tools/caps_kernels.hpp"

namespace vexlora {

std::optional<std::int32_t> parseSplitWidth(std::string_view answer) {
    if (answer.empty())
        return std::nullopt;
    const std::int32_t width = parseNumber(answer);
    if (width < 1)
        return std::nullopt;
    return width;
}

void Capitaliser::feed(std::string_view text, AnsiText& out) {
    const std::size_t at = out.size();
    // Makes room for the longest result, one byte for each input byte; the Words mode may write
    // fewer, and the second resize cuts off the rest.
    out.resize(at + text.size());
    const std::size_t written =
        caps_kernels::kernels().best().repair(mode_, raise_, text, out.data() + at);
    out.resize(at + written);
}

void Capitaliser::repairInPlace(AnsiText& text) {
    // The kernel reads and writes the same buffer, so the text is cut only after it returns.
    text.resize(caps_kernels::kernels().best().repair(mode_, raise_, text, text.data()));
}

AnsiText capitaliseSentences(std::string_view text) {
    AnsiText out;
    Capitaliser(CapsMode::Sentences).feed(text, out);
    return out;
}

AnsiText capitaliseWords(std::string_view text) {
    AnsiText out;
    Capitaliser(CapsMode::Words).feed(text, out);
    return out;
}

} // namespace vexlora
