/*
 * Reads a split width and repairs capitals byte by byte, with raise_ carrying the pending capital
 * from one byte to the next and from one feed to the next.
 */
#include "tools.hpp"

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
    out.reserve(out.size() + text.size());
    for (const char raw : text) {
        auto c = toLowerAnsi(static_cast<unsigned char>(raw));
        if (mode_ == CapsMode::Sentences) {
            // Any byte but a space uses up the raise, so in ". 1a" the digit takes it and the "a"
            // stays small.
            if (raise_ && c != ' ') {
                c = toUpperAnsi(c);
                raise_ = false;
            }
            if (c == '.' || c == '!')
                raise_ = true;
        } else {
            if (raise_) {
                c = toUpperAnsi(c);
                raise_ = false;
            }
            // A space uses up the raise above and sets it again here, so a run of spaces still
            // raises the byte after it.
            if (c == ' ') {
                raise_ = true;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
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
