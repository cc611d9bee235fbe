#include "core/ansi/utf8_stream.hpp"

namespace vexlora {
namespace {

// The longest UTF-8 character: the held-back bytes and this many of the next piece
// always finish every character that starts among them.
constexpr std::size_t kLongestCharacter = 4;

} // namespace

std::size_t Utf8Decoder::append(std::string_view utf8, bool final, std::string& out) {
    return page_ == nullptr ? appendUtf8AsCp1251(utf8, final, out, &lost_, carried_)
                            : appendUtf8AsPage(utf8, final, *page_, out, &lost_);
}

void Utf8Decoder::feed(std::string_view utf8, std::string& out) {
    if (!pending_.empty()) {
        const std::size_t held = pending_.size();
        pending_.append(utf8.substr(0, kLongestCharacter));
        const std::size_t taken = append(pending_, false, out);
        if (taken < held) {
            // The piece was too short to finish them: all of it is held back now.
            pending_.erase(0, taken);
            return;
        }
        utf8.remove_prefix(taken - held);
        pending_.clear();
    }
    const std::size_t taken = append(utf8, false, out);
    pending_.assign(utf8.substr(taken));
}

void Utf8Decoder::finish(std::string& out) {
    append(pending_, true, out);
    pending_.clear();
}

} // namespace vexlora
