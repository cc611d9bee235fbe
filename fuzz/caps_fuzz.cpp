// The capitalisation repairs: lengths, case-insensitivity of the input,
// idempotence of the sentence repair, and streaming in two pieces.

#include "core/tools.hpp"
#include "fuzz_check.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vexlora;

namespace {

AnsiText upperCased(std::string_view text) {
    AnsiText out(text);
    for (char& c : out)
        c = static_cast<char>(toUpperAnsi(static_cast<unsigned char>(c)));
    return out;
}

AnsiText streamed(CapsMode mode, std::string_view text, std::size_t cut) {
    Capitaliser capitaliser(mode);
    AnsiText out;
    capitaliser.feed(text.substr(0, cut), out);
    capitaliser.feed(text.substr(cut), out);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t cut = data[0] % size;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const AnsiText lower = lowerCased(text);
    const AnsiText upper = upperCased(text);

    const AnsiText sentences = capitaliseSentences(text);
    FUZZ_REQUIRE(sentences.size() == text.size());
    FUZZ_REQUIRE(lowerCased(sentences) == lower);
    FUZZ_REQUIRE(capitaliseSentences(sentences) == sentences);
    FUZZ_REQUIRE(capitaliseSentences(lower) == sentences);
    FUZZ_REQUIRE(capitaliseSentences(upper) == sentences);
    FUZZ_REQUIRE(streamed(CapsMode::Sentences, text, cut) == sentences);

    const AnsiText words = capitaliseWords(text);
    const auto spaces = static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
    FUZZ_REQUIRE(words.size() == text.size() - spaces);
    FUZZ_REQUIRE(words.find(' ') == AnsiText::npos);
    FUZZ_REQUIRE(capitaliseWords(lower) == words);
    FUZZ_REQUIRE(capitaliseWords(upper) == words);
    FUZZ_REQUIRE(streamed(CapsMode::Words, text, cut) == words);
    return 0;
}
