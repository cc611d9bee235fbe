// Decoding and wrapping with a table and a width taken from the input.
// Input layout: width selector, entry count, then per entry a code, a length
// and its bytes; what remains is the text. Every decoding kernel the processor
// has is checked, not only the one decodeText picks.

#include "core/decode/decode.hpp"
#include "core/decode/decode_paths.hpp"
#include "core/files/loader.hpp"
#include "fuzz_check.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::int32_t width = widthFrom(in);
    const SubstitutionTable table = tableFrom(in);
    const unsigned char splitSeed = in.byte();
    const std::string_view text = in.rest();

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
