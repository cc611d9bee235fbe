// The capitalisation repairs against a reference written from their rules alone,
// with the case of each byte taken from the C library, whole and in two pieces.

#include "core/tools/tools.hpp"
#include "fuzz_check.hpp"
#include "reference_cp1251.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vexlora;

namespace {

AnsiText referenceLower(std::string_view text) {
    const auto& cp = fuzz::ReferenceCp1251::get();
    AnsiText out;
    for (const char c : text)
        out += static_cast<char>(cp.lower(static_cast<unsigned char>(c)));
    return out;
}

char raised(char c) {
    return static_cast<char>(fuzz::ReferenceCp1251::get().upper(static_cast<unsigned char>(c)));
}

// A byte is raised when nothing but spaces stands between it and the start of
// the text or the last "." or "!" before it.
AnsiText referenceSentences(std::string_view text) {
    AnsiText out = referenceLower(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::size_t back = i;
        while (back > 0 && out[back - 1] == ' ')
            --back;
        if (back == 0 || out[back - 1] == '.' || out[back - 1] == '!')
            out[i] = raised(out[i]);
    }
    return out;
}

// Spaces go; the first byte of the text and every byte right after a space are raised.
AnsiText referenceWords(std::string_view text) {
    const AnsiText lower = referenceLower(text);
    AnsiText out;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        if (lower[i] != ' ')
            out += i == 0 || lower[i - 1] == ' ' ? raised(lower[i]) : lower[i];
    }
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

    FUZZ_REQUIRE(lowerCased(text) == referenceLower(text));

    const AnsiText sentences = referenceSentences(text);
    FUZZ_REQUIRE(capitaliseSentences(text) == sentences);
    FUZZ_REQUIRE(streamed(CapsMode::Sentences, text, cut) == sentences);

    const AnsiText words = referenceWords(text);
    FUZZ_REQUIRE(capitaliseWords(text) == words);
    FUZZ_REQUIRE(streamed(CapsMode::Words, text, cut) == words);
    return 0;
}
