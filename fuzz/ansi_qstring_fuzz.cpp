// The byte/QString boundary: bytes survive the trip to a pane or a cell and
// back (NUL aside, which no field holds), and any UTF-16 text read from a field
// or pasted comes out as what the fields can hold.
// Input: the bytes themselves, and the same bytes taken as UTF-16 units.

#include "fuzz_check.hpp"
#include "ui/ansi_qstring.hpp"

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

void requireBytesRoundTrip(std::string_view bytes) {
    const AnsiText kept = withoutNul(bytes);

    const QString pane = toPaneString(bytes);
    FUZZ_REQUIRE(fromPaneString(pane) == kept);
    FUZZ_REQUIRE(std::none_of(pane.begin(), pane.end(), isRawControl));
    // Each pane character stands for one byte; a CR LF pair is one character for its CR.
    AnsiText perCharacter;
    for (const QChar c : pane) {
        const auto byte = byteOfPaneChar(c.unicode());
        FUZZ_REQUIRE(byte.has_value());
        perCharacter += static_cast<char>(*byte);
        if (c.unicode() == 0x2029)
            perCharacter += '\n';
    }
    FUZZ_REQUIRE(perCharacter == kept);

    const QString cell = toCellString(bytes);
    FUZZ_REQUIRE(cell.size() == static_cast<qsizetype>(kept.size()));
    FUZZ_REQUIRE(fromCellString(cell) == kept);
    FUZZ_REQUIRE(std::none_of(cell.begin(), cell.end(), isRawControl));
}

void requireFieldTextReadable(const QString& text) {
    const AnsiText fromPane = fromPaneString(text);
    FUZZ_REQUIRE(fromPane.find('\0') == AnsiText::npos);
    // What was read once is shown and read again unchanged.
    FUZZ_REQUIRE(fromPaneString(toPaneString(fromPane)) == fromPane);
    const AnsiText fromCell = fromCellString(text);
    FUZZ_REQUIRE(fromCell.find('\0') == AnsiText::npos);
    FUZZ_REQUIRE(fromCellString(toCellString(fromCell)) == fromCell);

    // Pasted text shows no raw control character and no NUL.
    const QString pasted = fromClipboardString(text);
    FUZZ_REQUIRE(std::none_of(pasted.begin(), pasted.end(), isRawControl));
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
