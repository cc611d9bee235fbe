/*
 * Finds the byte of a character in two stores: direct_, indexed by character below kDirectCount
 * with -1 for none, and rare_, a list of pairs for the rest. The constructor and add both leave
 * rare_ sorted, which the binary search in byteOfRare relies on.
 */
#include "core/ansi/page_encoder.hpp"

#include <algorithm>

namespace vexlora {

PageEncoder::PageEncoder(const PageCharacters& characters, bool latin1Controls)
    : direct_(kDirectCount, -1) {
    // Counts down so that the lowest byte wins in direct_ when several stand for one character.
    for (int b = 255; b >= 0; --b) {
        const char32_t c = characters[b];
        if (c < kDirectCount)
            direct_[c] = static_cast<std::int16_t>(b);
        else
            rare_.emplace_back(c, static_cast<unsigned char>(b));
    }
    if (latin1Controls) {
        for (char32_t c = 0x80; c < 0xA0; ++c) {
            if (direct_[c] < 0)
                direct_[c] = static_cast<std::int16_t>(c);
        }
    }
    std::sort(rare_.begin(), rare_.end());
}

void PageEncoder::add(char32_t character, unsigned char byte) {
    if (byteOf(character) >= 0)
        return;
    if (character < kDirectCount) {
        direct_[character] = byte;
        return;
    }
    const std::pair<char32_t, unsigned char> entry(character, byte);
    // Inserting at the sorted position keeps the order without sorting again.
    rare_.insert(std::lower_bound(rare_.begin(), rare_.end(), entry), entry);
}

int PageEncoder::byteOfRare(char32_t character) const {
    // Byte 0 makes the smallest pair for this character, so the search lands on its first entry.
    const auto found = std::lower_bound(rare_.begin(), rare_.end(),
                                        std::pair<char32_t, unsigned char>(character, 0));
    return found != rare_.end() && found->first == character ? found->second : -1;
}

} // namespace vexlora
