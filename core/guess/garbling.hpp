#pragma once
// A garbling as a chain of mistakes, each "bytes of one page shown as another, then saved",
// with the repair that undoes it: stages that read UTF-8 before a table, and the table.

#include "core/table/table.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlora {

// Names are spelled as shownAsPageNames spells them.
struct Garbling {
    // The text was shown as these pages and saved as UTF-8, in the order the mistakes were
    // made. The repair turns the UTF-8 back into each page's bytes, the last mistake first.
    std::vector<std::string_view> utf8ShownAs;
    // Under those, the bytes are UTF-8 text, which the repair reads (--from-utf8).
    bool utf8 = false;
    // The page the text was written in, empty for Windows-1251: its bytes were read as
    // Windows-1251, or shown as the first page of the UTF-8 steps.
    std::string_view writtenIn;
    // Then Windows-1251 text shown as these pages and saved as Windows-1251, in order.
    std::vector<std::string_view> shownAs;
    bool operator==(const Garbling&) const = default;
};

// The chain in words: "KOI8-R read as WINDOWS-1251", "WINDOWS-1251 shown as KOI8-R, saved
// as WINDOWS-1251", "UTF-8 shown as WINDOWS-1251, saved as UTF-8".
[[nodiscard]] std::string describeGarbling(const Garbling& garbling);

// Whether the repair is one table, with no UTF-8 to read first.
[[nodiscard]] bool repairIsOneTable(const Garbling& garbling);

// The bundled charset file that repairs it ("koi8-r.charset",
// "windows-1251-shown-as-koi8-r.charset"), when one does.
[[nodiscard]] std::optional<std::string> bundledCharsetName(const Garbling& garbling);

// The bundled charset, or else the recoder's options that repair it
// ("--shown-as-utf8=WINDOWS-1251 --from-utf8").
[[nodiscard]] std::string repairText(const Garbling& garbling);

// The table of the repair, after its UTF-8 stages; nothing when the C library lacks a
// converter it needs.
[[nodiscard]] std::optional<SubstitutionTable> repairTable(const Garbling& garbling);

} // namespace vexlora
