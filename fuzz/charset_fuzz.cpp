// Arbitrary bytes as a charset file, then the writer's output read back; and a
// table built from the bytes, written and read back.

#include "core/charset.hpp"
#include "fuzz_check.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vexlora;

namespace {

// Every table whose entries hold no line break or NUL, except entry 10 being
// exactly LF and entry 13 exactly CR, and whose entries 10 and 13 are not the
// escapes themselves: the tables the format can carry.
SubstitutionTable tableFromBytes(std::string_view bytes) {
    SubstitutionTable table = identityTable();
    for (int code = 0; code < 256 && !bytes.empty(); ++code) {
        const auto length =
            static_cast<std::size_t>(static_cast<unsigned char>(bytes.front()) % 12);
        bytes.remove_prefix(1);
        const std::string_view raw = bytes.substr(0, length);
        bytes.remove_prefix(raw.size());
        AnsiText entry;
        for (const char c : raw)
            if (c != '\r' && c != '\n' && c != '\0')
                entry += c;
        if ((code == 10 && entry == "[10]") || (code == 13 && entry == "[13]"))
            continue;
        setEntry(table, static_cast<unsigned char>(code), entry);
    }
    return table;
}

// Writing, then reading into a table of other contents, restores every entry and cell.
void requireRoundTrip(const SubstitutionTable& table) {
    const AnsiText written = writeCharset(table);
    SubstitutionTable other;
    readCharset(other, written);
    FUZZ_REQUIRE(other.entries == table.entries);
    for (int code = 0; code < 256; ++code)
        FUZZ_REQUIRE(other.cells[code] == other.entries[code]);
    FUZZ_REQUIRE(writeCharset(other) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    SubstitutionTable read = identityTable();
    readCharset(read, bytes);
    // A line never yields a break or NUL inside an entry, so whatever was read can be saved.
    for (int code = 0; code < 256; ++code) {
        const std::string_view entry = read.entries[code];
        const bool escapedBreak = (code == 10 && entry == "\n") || (code == 13 && entry == "\r");
        FUZZ_REQUIRE(escapedBreak ||
                     entry.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
    }
    requireRoundTrip(read);

    requireRoundTrip(tableFromBytes(bytes));
    return 0;
}
