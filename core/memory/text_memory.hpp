#pragma once
// The memory a text is made in and kept in, for texts as large as the memory allows.

#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace vexlora {

// A text's bytes and the room after them, at an address that stays put until the memory
// grows. It is either a string taken over as it is, or a block allocated in one piece and left
// unwritten: several threads may write their parts of a text into a block at once, and each
// byte is written once, with no zero fill before it. A std::string allows neither: it grows
// only by writing every new byte, on the one thread that grows it.
class TextMemory {
  public:
    TextMemory() noexcept = default;
    // Takes a string over without a copy, its spare capacity with it; or makes one from what
    // a string is made from.
    template <typename Text>
    requires std::convertible_to<Text, std::string> TextMemory(Text&& text)
        : string_(std::forward<Text>(text)) {}
    TextMemory(TextMemory&& other) noexcept;
    TextMemory& operator=(TextMemory&& other) noexcept;
    ~TextMemory();

    [[nodiscard]] char* data() noexcept { return block_ ? block_.get() : string_.data(); }
    [[nodiscard]] const char* data() const noexcept {
        return block_ ? block_.get() : string_.data();
    }
    [[nodiscard]] std::size_t size() const noexcept { return block_ ? blockSize_ : string_.size(); }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    [[nodiscard]] std::size_t capacity() const noexcept {
        return block_ ? blockCapacity_ : string_.capacity();
    }
    [[nodiscard]] std::string_view view() const noexcept { return {data(), size()}; }

    // Makes the memory a block of at least `capacity` bytes with the text at its start and
    // returns where it starts: the bytes past size() may then be written, by any thread,
    // until the next call that changes the memory. A block large enough is kept as it is;
    // memory outgrown at least doubles. Throws std::bad_alloc and changes nothing when there
    // is no memory for it.
    char* reserveBlock(std::size_t capacity);
    // The first `size` bytes (at most capacity()) become the text. In a block, bytes past
    // the old size keep what was written there; a string fills them with zeros.
    void setSize(std::size_t size);
    void clear() noexcept;

  private:
    std::string string_;
    // When set, the text is here and string_ is empty.
    std::unique_ptr<char[]> block_;
    std::size_t blockSize_ = 0;
    std::size_t blockCapacity_ = 0;
};

} // namespace vexlora
