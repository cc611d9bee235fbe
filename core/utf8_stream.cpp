#include "utf8_stream.hpp"

namespace vexlora {
namespace {

// The length a UTF-8 lead byte announces, or 1 for any other byte, which the
// converter takes on its own.
[[nodiscard]] std::size_t announcedLength(unsigned char byte) {
    if (byte >= 0xC2 && byte < 0xE0)
        return 2;
    if (byte >= 0xE0 && byte < 0xF0)
        return 3;
    if (byte >= 0xF0 && byte < 0xF5)
        return 4;
    return 1;
}

// The length of the part of text that converts the same whatever follows it:
// all of it but a last lead byte whose sequence runs past the end. A lead byte
// is never inside another valid sequence, so the converter stops at it either
// way, and an earlier unfinished sequence is already broken by it.
[[nodiscard]] std::size_t settledLength(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const std::size_t length =
            announcedLength(static_cast<unsigned char>(text[text.size() - back]));
        if (length > 1)
            return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

} // namespace

void Utf8Decoder::feed(std::string_view utf8, AnsiText& out) {
    std::string_view text = utf8;
    if (!pending_.empty()) {
        pending_.append(utf8);
        text = pending_;
    }
    const std::size_t settled = settledLength(text);
    out += utf8ToCp1251(text.substr(0, settled));
    std::string rest(text.substr(settled));
    pending_ = std::move(rest);
}

void Utf8Decoder::finish(AnsiText& out) {
    out += utf8ToCp1251(pending_);
    pending_.clear();
}

} // namespace vexlora
