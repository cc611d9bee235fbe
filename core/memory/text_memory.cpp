#include "core/memory/text_memory.hpp"

#include <algorithm>
#include <cstring>

namespace vexlora {

TextMemory::TextMemory(TextMemory&& other) noexcept
    : string_(std::exchange(other.string_, {})), block_(std::move(other.block_)),
      blockSize_(std::exchange(other.blockSize_, 0)),
      blockCapacity_(std::exchange(other.blockCapacity_, 0)) {}

TextMemory& TextMemory::operator=(TextMemory&& other) noexcept {
    string_ = std::exchange(other.string_, {});
    block_ = std::move(other.block_);
    blockSize_ = std::exchange(other.blockSize_, 0);
    blockCapacity_ = std::exchange(other.blockCapacity_, 0);
    return *this;
}

TextMemory::~TextMemory() = default;

char* TextMemory::reserveBlock(std::size_t capacity) {
    if (block_ && capacity <= blockCapacity_)
        return block_.get();
    const std::size_t kept = size();
    // Memory outgrown at least doubles, as a string's does: the output, made again in the old
    // one's memory at each keystroke, then keeps its block while it grows a little at a time.
    if (capacity > this->capacity())
        capacity = std::max(capacity, 2 * this->capacity());
    capacity = std::max(capacity, kept);
    // Left unwritten: whoever makes the text writes each byte once.
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (kept > 0)
        std::memcpy(grown.get(), data(), kept);
    block_ = std::move(grown);
    blockSize_ = kept;
    blockCapacity_ = capacity;
    string_ = std::string();
    return block_.get();
}

void TextMemory::setSize(std::size_t size) {
    if (block_)
        blockSize_ = size;
    else
        string_.resize(size);
}

void TextMemory::clear() noexcept {
    blockSize_ = 0;
    string_.clear();
}

} // namespace vexlora
