// The streaming UTF-8 decoder against a plain decoder, with the text cut into
// pieces anywhere. Input: the number of cuts (0..15), a byte per cut giving the
// length of its piece, then the text.

#include "core/ansi/utf8_stream.hpp"
#include "fuzz_check.hpp"
#include "reference_utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using namespace vexlora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t cuts = std::min<std::size_t>(data[0] % 16, size - 1);
    std::vector<std::size_t> lengths(data + 1, data + 1 + cuts);
    std::string_view text(reinterpret_cast<const char*>(data) + 1 + cuts, size - 1 - cuts);
    const std::string expected = fuzz::referenceUtf8ToCp1251(text);

    Utf8Decoder decoder;
    AnsiText out;
    for (const std::size_t length : lengths) {
        // Short pieces mostly, where characters are cut; empty ones too.
        const std::string_view piece = text.substr(0, length % 8);
        decoder.feed(piece, out);
        text.remove_prefix(piece.size());
    }
    decoder.feed(text, out);
    decoder.finish(out);
    FUZZ_REQUIRE(out == expected);
    return 0;
}
