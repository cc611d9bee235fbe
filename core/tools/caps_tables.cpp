/*
 * Builds the flip table for the letter pairs in 0x80 to 0xBF that the single-bit lookup cannot
 * recase, taking each partner from the ANSI case functions.
 */
#include "core/tools/caps_tables.hpp"

#include "core/ansi/ansi.hpp"

namespace vexlora::caps_kernels {

const IrregularRows kIrregularRows = [] {
    IrregularRows rows{};
    for (unsigned b = 0x80; b < 0xC0; ++b) {
        const unsigned classes = kCaseLookups.byRow[b >> 4] & kCaseLookups.byColumn[b & 15];
        const auto byte = static_cast<unsigned char>(b);
        const unsigned partner = toUpperAnsi(byte) == byte ? toLowerAnsi(byte) : toUpperAnsi(byte);
        if (classes < kFirstIrregular || classes >= kStop || partner == b)
            continue;
        // 0x81 and 0x83 differ in 0x02, so the capital stores 0x82 and the small letter 0x02.
        const unsigned capital = partner == toLowerAnsi(byte) ? 0x80 : 0;
        rows[(b - 0x80) >> 4][b & 15] = static_cast<unsigned char>(capital | (b ^ partner));
    }
    return rows;
}();

} // namespace vexlora::caps_kernels
