#pragma once
// How many of each byte a text holds, kept per chunk of the text: the decoded size of
// the whole text, and the decoded offset of any position in it (the sum of the
// entries' lengths before it), are then known without decoding, and an edit of the
// text costs only the chunks it touches. The text is a pane's, in its two pieces
// around the gap.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vexlora {

// The lengths of the 256 entries of a table.
using EntryLengths = std::array<std::size_t, 256>;

class ByteCounts {
  public:
    // Counts the text front + back anew, on several threads for a large one, and its
    // decoded sizes for `lengths`. Throws std::bad_alloc and changes nothing when
    // memory runs short.
    void count(std::string_view front, std::string_view back, const EntryLengths& lengths);
    // Follows an edit of the text: the `removed` bytes at pos became `inserted` bytes;
    // front + back is the new text. Throws std::bad_alloc and changes nothing when
    // memory runs short.
    void replaced(std::string_view front, std::string_view back, std::size_t pos,
                  std::size_t removed, std::size_t inserted);
    // The decoded sizes follow new entry lengths.
    void setLengths(const EntryLengths& lengths);

    // How many of each byte value the text holds.
    [[nodiscard]] const std::array<std::uint64_t, 256>& totals() const { return totals_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    // The text's decoded size.
    [[nodiscard]] std::uint64_t decodedSize() const { return decodedSize_; }
    // The decoded size of the text's first `pos` bytes.
    [[nodiscard]] std::uint64_t decodedOffset(std::string_view front, std::string_view back,
                                              std::size_t pos) const;

  private:
    using Counts = std::array<std::uint32_t, 256>;
    struct Chunk {
        std::size_t length = 0;
        std::uint64_t decoded = 0;
        std::unique_ptr<Counts> counts;
    };

    [[nodiscard]] std::uint64_t decodedOf(const Counts& counts) const;
    // The text from..to cut into chunks and counted.
    [[nodiscard]] std::vector<Chunk> chunksOf(std::string_view front, std::string_view back,
                                              std::size_t from, std::size_t to) const;
    void add(const Chunk& chunk, int sign);

    std::vector<Chunk> chunks_;
    std::array<std::uint64_t, 256> totals_{};
    EntryLengths lengths_{};
    std::size_t size_ = 0;
    std::uint64_t decodedSize_ = 0;
};

} // namespace vexlora
