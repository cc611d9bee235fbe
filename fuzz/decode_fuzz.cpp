// Decoding and wrapping with a table and a width taken from the input.
// Input layout: width selector, entry count, then per entry a code, a length
// and its bytes, then a byte that places cuts; what remains is the text. Every
// decoding kernel the processor has is checked, not only the one decodeText picks.
//
// With VEXLORA_FUZZ_THREADED=1 in the environment, the text is repeated to 2 MiB
// and more (the cut byte says how much more, up to 3 MiB), the sizes decoded on
// several threads, and a large text appended to another or held in two pieces must
// decode to the repeated decoding of the text itself.

#include "core/decode/decode.hpp"
#include "core/decode/decode_paths.hpp"
#include "core/files/loader.hpp"
#include "fuzz_check.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using namespace vexlora;

namespace {

class InputReader {
  public:
    explicit InputReader(std::string_view bytes) : bytes_(bytes) {}
    unsigned char byte() {
        if (bytes_.empty())
            return 0;
        const auto b = static_cast<unsigned char>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }
    std::string_view take(std::size_t count) {
        const std::string_view piece = bytes_.substr(0, count);
        bytes_.remove_prefix(piece.size());
        return piece;
    }
    [[nodiscard]] std::string_view rest() const { return bytes_; }

  private:
    std::string_view bytes_;
};

// Mostly small widths, where lines are many; sometimes any positive 32-bit value.
std::int32_t widthFrom(InputReader& in) {
    const unsigned char selector = in.byte();
    if (selector < 240)
        return selector % 64 + 1;
    std::uint32_t wide = 0;
    for (int k = 0; k < 4; ++k)
        wide = wide << 8 | in.byte();
    const auto width = static_cast<std::int32_t>(wide & 0x7FFFFFFF);
    return width == 0 ? 1 : width;
}

SubstitutionTable tableFrom(InputReader& in) {
    SubstitutionTable table = identityTable();
    for (int count = in.byte(); count > 0; --count) {
        const unsigned char code = in.byte();
        // Mostly entries that fit a kernel's fixed-size slot, sometimes longer ones.
        const unsigned char length = in.byte();
        setEntry(table, code, in.take(length < 224 ? length % 8 : length % 64));
    }
    return table;
}

void requireDecoded(const SubstitutionTable& table, std::string_view text, const AnsiText& out) {
    std::size_t at = 0;
    for (const char c : text) {
        const TableEntry& entry = table.entries[static_cast<unsigned char>(c)];
        FUZZ_REQUIRE(at + entry.size() <= out.size());
        FUZZ_REQUIRE(out.compare(at, entry.size(), entry) == 0);
        at += entry.size();
    }
    FUZZ_REQUIRE(at == out.size());
}

void requireEveryKernelAgrees(const SubstitutionTable& table, std::string_view text,
                              const AnsiText& decoded) {
    const decode_paths::DecodePlan plan(table);
    for (const decode_paths::Kernel& kernel : decode_paths::kernels().available()) {
        FUZZ_REQUIRE(kernel.decodedSize(plan, text) == decoded.size());
        AnsiText out(decoded.size() + decode_paths::kOutputSlack, '\0');
        kernel.decodeInto(plan, text, out.data());
        out.resize(decoded.size());
        FUZZ_REQUIRE(out == decoded);
    }
}

void requireWrapped(std::string_view text, std::int32_t width, const AnsiText& wrapped) {
    const std::size_t n = text.size();
    const auto w = static_cast<std::size_t>(width);
    const std::size_t pieces = (n + w - 1) / w;
    FUZZ_REQUIRE(wrapped.size() == n + 2 * pieces);
    std::string_view rest = wrapped;
    for (std::size_t start = 0; start < n; start += w) {
        const std::size_t length = std::min(w, n - start);
        FUZZ_REQUIRE(rest.substr(0, length) == text.substr(start, length));
        FUZZ_REQUIRE(rest.substr(length, 2) == "\r\n");
        rest.remove_prefix(length + 2);
    }
}

AnsiText withNulShown(std::string_view text) {
    AnsiText out;
    for (const char c : text) {
        if (c == '\0')
            out += "{0}";
        else
            out += c;
    }
    return out;
}

// The piece `copies` times, doubled up rather than added one copy at a time.
std::string repeated(std::string_view piece, std::size_t copies) {
    const std::size_t size = piece.size() * copies;
    std::string out;
    out.reserve(size);
    if (copies > 0)
        out.append(piece);
    while (out.size() < size)
        out.append(out, 0, std::min(out.size(), size - out.size()));
    return out;
}

// Large texts are decoded by several threads, each into its own room of the output: both
// ways in give the single-threaded decoding of the text, repeated as the text was.
void requireThreadedDecoding(const SubstitutionTable& table, std::string_view text,
                             unsigned char sizeSeed) {
    if (text.empty())
        return;
    const std::size_t size = (std::size_t{2} << 20) + std::size_t{sizeSeed} * (4 << 10);
    const std::size_t copies = size / text.size();
    const std::string_view rest = text.substr(0, size % text.size());
    const std::string large = repeated(text, copies).append(rest);
    const AnsiText once = decodeText(table, text);
    requireDecoded(table, text, once);
    const AnsiText expected = repeated(once, copies).append(decodeText(table, rest));

    // Appended after bytes it must leave alone, through a table laid out once.
    AnsiText appended = "prefix";
    TableDecoder(table).append(large, appended);
    FUZZ_REQUIRE(appended.compare(0, 6, "prefix") == 0);
    FUZZ_REQUIRE(appended.compare(6, std::string::npos, expected) == 0);
    // In two pieces, as a pane holds its text around the gap, into memory used before.
    const std::size_t cut = std::size_t{sizeSeed} * 40503 % (size + 1);
    AnsiText reused(expected.size() / 2, '#');
    decodeText(table, std::string_view(large).substr(0, cut), std::string_view(large).substr(cut),
               reused);
    FUZZ_REQUIRE(reused == expected);
}

bool threadedMode() {
    const char* mode = std::getenv("VEXLORA_FUZZ_THREADED");
    return mode != nullptr && std::string_view(mode) == "1";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool threaded = threadedMode();
    InputReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::int32_t width = widthFrom(in);
    const SubstitutionTable table = tableFrom(in);
    const unsigned char splitSeed = in.byte();
    const std::string_view text = in.rest();
    if (threaded) {
        requireThreadedDecoding(table, text, splitSeed);
        return 0;
    }

    const AnsiText decoded = decodeText(table, text);
    requireDecoded(table, text, decoded);
    requireEveryKernelAgrees(table, text, decoded);
    AnsiText appended = "prefix";
    decodeAppend(table, text, appended);
    FUZZ_REQUIRE(appended == "prefix" + decoded);

    const AnsiText wrapped = wrapLines(decoded, width);
    requireWrapped(decoded, width, wrapped);

    // Fed in two pieces, the wrapper carries its column over the cut.
    const std::size_t cut = decoded.empty() ? 0 : splitSeed % (decoded.size() + 1);
    LineWrapper wrapper(width);
    AnsiText streamed;
    wrapper.feed(std::string_view(decoded).substr(0, cut), streamed);
    wrapper.feed(std::string_view(decoded).substr(cut), streamed);
    wrapper.finish(streamed);
    FUZZ_REQUIRE(streamed == wrapped);

    const SubstitutionTable identity = identityTable();
    const AnsiText shown = withNulShown(text);
    FUZZ_REQUIRE(decodeText(identity, text) == shown);
    FUZZ_REQUIRE(loadedText(identity, text).view() == shown);
    return 0;
}
