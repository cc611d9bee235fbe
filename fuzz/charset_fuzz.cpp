// Arbitrary bytes as a charset file, read as a reference reader written from the
// format's rules alone reads them, whole or in pieces, then the writer's output
// read back; and tables built from the bytes: written and read back, or refused
// as the line rules say.

#include "core/files/charset.hpp"
#include "fuzz_check.hpp"
#include "reference_number.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using namespace vexlora;

namespace {

// The lines of a file: every break (CR LF, a lone CR, a lone LF, a NUL) made
// one LF, the text split at each, and the empty piece after a final break
// dropped, since nothing follows it.
std::vector<std::string> referenceLines(std::string_view contents) {
    std::string breaks;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const char c = contents[i];
        if (c == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n')
            continue; // the LF that follows stands for both
        breaks += c == '\r' || c == '\0' ? '\n' : c;
    }
    std::vector<std::string> lines(1);
    for (const char c : breaks) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

// Each line sets the entry its first three bytes name, if that is 0..255, to
// everything after its fourth byte; "[10]" on line 10 and "[13]" on line 13
// stand for LF and CR.
std::array<std::string, 256> referenceRead(std::array<std::string, 256> entries,
                                           std::string_view contents) {
    for (const std::string& line : referenceLines(contents)) {
        const std::int32_t code = fuzz::referenceNumber(std::string_view(line).substr(0, 3));
        if (code < 0 || code > 255)
            continue;
        std::string text = line.size() > 4 ? line.substr(4) : std::string();
        if (code == 10 && text == "[10]")
            text = "\n";
        if (code == 13 && text == "[13]")
            text = "\r";
        entries[static_cast<std::size_t>(code)] = text;
    }
    return entries;
}

// A table with entries cut from the bytes as they are, or, `carried`, with the
// bytes and entries left out that the format cannot carry: line breaks and NUL
// (entry 10 may be exactly LF, entry 13 exactly CR), and entries 10 and 13 as the
// escapes themselves.
SubstitutionTable tableFromBytes(std::string_view bytes, bool carried) {
    SubstitutionTable table = identityTable();
    for (int code = 0; code < 256 && !bytes.empty(); ++code) {
        const auto length =
            static_cast<std::size_t>(static_cast<unsigned char>(bytes.front()) % 12);
        bytes.remove_prefix(1);
        const std::string_view raw = bytes.substr(0, length);
        bytes.remove_prefix(raw.size());
        AnsiText entry;
        for (const char c : raw)
            if (!carried || (c != '\r' && c != '\n' && c != '\0'))
                entry += c;
        if (carried && ((code == 10 && entry == "[10]") || (code == 13 && entry == "[13]")))
            continue;
        setEntry(table, static_cast<unsigned char>(code), entry);
    }
    return table;
}

// The first code whose entry a file would not give back, from the line rules
// alone: a line ends at CR, LF and NUL, and lines 10 and 13 read "[10]" and
// "[13]" as LF and CR, so only entry 10 may be LF and only entry 13 CR.
std::optional<unsigned char> referenceUnwritable(const std::array<std::string, 256>& entries) {
    for (int code = 0; code < 256; ++code) {
        const std::string& entry = entries[static_cast<std::size_t>(code)];
        if ((code == 10 && entry == "\n") || (code == 13 && entry == "\r"))
            continue;
        const bool breaks = entry.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
        const bool escape = (code == 10 && entry == "[10]") || (code == 13 && entry == "[13]");
        if (breaks || escape)
            return static_cast<unsigned char>(code);
    }
    return std::nullopt;
}

// Writing, then reading into a table of other contents, restores every entry and cell.
void requireRoundTrip(const SubstitutionTable& table) {
    const auto file = writeCharset(table);
    FUZZ_REQUIRE(std::holds_alternative<AnsiText>(file));
    const AnsiText& written = std::get<AnsiText>(file);
    SubstitutionTable other;
    readCharset(other, written);
    FUZZ_REQUIRE(other.entries == table.entries);
    for (int code = 0; code < 256; ++code)
        FUZZ_REQUIRE(other.cells[code] == other.entries[code]);
    FUZZ_REQUIRE(writeCharset(other) == file);
}

// The writer refuses exactly the tables a file would not give back, naming the
// first entry the rules name, and writes the others so that they read back.
void requireRefusalByTheRules(const SubstitutionTable& table) {
    const auto expected = referenceUnwritable(table.entries);
    if (!expected) {
        requireRoundTrip(table);
        return;
    }
    const auto file = writeCharset(table);
    FUZZ_REQUIRE(std::holds_alternative<UnwritableEntry>(file));
    FUZZ_REQUIRE(std::get<UnwritableEntry>(file).code == *expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    SubstitutionTable read = identityTable();
    readCharset(read, bytes);
    FUZZ_REQUIRE(read.entries == referenceRead(identityTable().entries, bytes));
    FUZZ_REQUIRE(read.cells == read.entries);
    // A line never yields a break or NUL inside an entry, so whatever was read can be saved.
    for (int code = 0; code < 256; ++code) {
        const std::string_view entry = read.entries[code];
        const bool escapedBreak = (code == 10 && entry == "\n") || (code == 13 && entry == "\r");
        FUZZ_REQUIRE(escapedBreak ||
                     entry.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
    }
    requireRoundTrip(read);
    // Read in pieces, as files are, cut anywhere: the same table.
    const std::size_t cut = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % bytes.size();
    for (const std::size_t second : {cut, (cut + bytes.size()) / 2}) {
        CharsetReader reader;
        reader.feed(bytes.substr(0, cut));
        reader.feed(bytes.substr(cut, second - cut));
        reader.feed(bytes.substr(second));
        reader.finish();
        SubstitutionTable pieces = identityTable();
        reader.applyTo(pieces);
        FUZZ_REQUIRE(pieces.entries == read.entries);
    }

    requireRoundTrip(tableFromBytes(bytes, true));
    requireRefusalByTheRules(tableFromBytes(bytes, false));
    return 0;
}
