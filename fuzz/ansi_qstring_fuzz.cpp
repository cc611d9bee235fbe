// The byte/QString boundary: bytes survive the trip to a cell and back (NUL aside,
// which no field holds) and a pane's text the trip through the clipboard as
// Unicode, and any UTF-16 text read from a field or pasted comes out as what the
// fields can hold.
// Input: the bytes themselves, and the same bytes taken as UTF-16 units.

#include "fuzz_check.hpp"
#include "ui/text_field/ansi_qstring.hpp"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace vexlora;
using namespace vexlora::ui;

namespace {

AnsiText withoutNul(std::string_view bytes) {
    AnsiText out;
    std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(out),
                 [](char c) { return c != 0; });
    return out;
}

bool isRawControl(QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == 0x7F;
}

// NUL dropped and every line break a CR LF pair: what survives the clipboard as Unicode.
AnsiText withPairedBreaks(std::string_view bytes) {
    AnsiText out;
    for (const char c : bytes) {
        if (c == '\n')
            out += "\r\n";
        else if (c != '\0' && c != '\r')
            out += c;
    }
    return out;
}

void requireBytesRoundTrip(std::string_view bytes) {
    const AnsiText kept = withoutNul(bytes);

    const QString copied = toPaneClipboardText(bytes);
    FUZZ_REQUIRE(!copied.contains(QChar(0)));
    const AnsiText paired = withPairedBreaks(bytes);
    FUZZ_REQUIRE(fromPaneClipboardText(toPaneClipboardText(paired)) == paired);

    const QString cell = toCellString(bytes);
    FUZZ_REQUIRE(cell.size() == static_cast<qsizetype>(kept.size()));
    FUZZ_REQUIRE(fromCellString(cell) == kept);
    FUZZ_REQUIRE(std::none_of(cell.begin(), cell.end(), isRawControl));
}

void requireFieldTextReadable(const QString& text) {
    // Pasted into a pane: no NUL, and every LF comes after a CR.
    const AnsiText pasted = fromPaneClipboardText(text);
    FUZZ_REQUIRE(pasted.find('\0') == AnsiText::npos);
    for (std::size_t i = 0; i < pasted.size(); ++i)
        FUZZ_REQUIRE(pasted[i] != '\n' || (i > 0 && pasted[i - 1] == '\r'));
    const AnsiText fromCell = fromCellString(text);
    FUZZ_REQUIRE(fromCell.find('\0') == AnsiText::npos);
    FUZZ_REQUIRE(fromCellString(toCellString(fromCell)) == fromCell);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    requireBytesRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size));

    QString units(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    for (std::size_t k = 0; k < size / 2; ++k)
        units[static_cast<qsizetype>(k)] =
            QChar(static_cast<char16_t>(data[2 * k] | data[2 * k + 1] << 8));
    requireFieldTextReadable(units);
    return 0;
}
