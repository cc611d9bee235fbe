#pragma once
// Characters back into the bytes of a single-byte code page.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace vexlora {

// The Unicode character of every byte of a code page. A byte the page leaves undefined
// stands for the C1 control of its own value, as 0x98 does in Windows-1251.
using PageCharacters = std::array<char32_t, 256>;

// The byte of each character in one page.
class PageEncoder {
  public:
    // `latin1Controls`: U+0080..U+009F also give their own byte where the page has no
    // other use for it, as Latin-1 readers of Windows-1252 write them.
    explicit PageEncoder(const PageCharacters& characters, bool latin1Controls = false);
    // Gives `character` the byte too, unless it has one.
    void add(char32_t character, unsigned char byte);
    // The byte, or -1 when the page lacks the character.
    [[nodiscard]] int byteOf(char32_t character) const {
        if (character < kDirectCount)
            return direct_[character];
        return byteOfRare(character);
    }

  private:
    // Characters up to the box drawing and block elements are looked up directly.
    static constexpr char32_t kDirectCount = 0x2600;
    [[nodiscard]] int byteOfRare(char32_t character) const;
    std::vector<std::int16_t> direct_;
    std::vector<std::pair<char32_t, unsigned char>> rare_;
};

} // namespace vexlora
