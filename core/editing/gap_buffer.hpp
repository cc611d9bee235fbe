#pragma once
// The bytes of a pane: a gap buffer. An edit moves the gap from the last edit to
// the new one, so typing at one place costs nothing that grows with the text, and
// a whole new text is taken over by move, without a copy.

#include "core/memory/text_memory.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace vexlora {

class GapBuffer {
  public:
    GapBuffer() = default;
    // Takes the text over, a string or a block the decoding wrote; its spare capacity becomes
    // the first gap.
    explicit GapBuffer(TextMemory text) { assign(std::move(text)); }

    [[nodiscard]] std::size_t size() const { return store_.size() - gapLength(); }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] char operator[](std::size_t pos) const {
        return store_.data()[pos < gapStart_ ? pos : pos + gapLength()];
    }
    // The text is the piece before the gap followed by the piece after it.
    [[nodiscard]] std::string_view front() const { return {store_.data(), gapStart_}; }
    [[nodiscard]] std::string_view back() const {
        return {store_.data() + gapEnd_, store_.size() - gapEnd_};
    }

    // Copies the bytes from..to to out.
    void copyTo(std::size_t from, std::size_t to, char* out) const;
    [[nodiscard]] std::string copy(std::size_t from, std::size_t to) const;
    [[nodiscard]] std::string text() const { return copy(0, size()); }
    // The position of the first `byte` in from..to, or `to` when there is none.
    [[nodiscard]] std::size_t find(char byte, std::size_t from, std::size_t to) const;

    // How many bytes the text and `other` have in common at their start, and then
    // at their end without reaching into that start.
    [[nodiscard]] std::size_t commonPrefix(std::string_view other) const;
    [[nodiscard]] std::size_t commonSuffix(std::string_view other, std::size_t prefix) const;

    // Replaces `removed` bytes at pos with `inserted`, which may not point into the
    // buffer. When memory for a larger gap cannot be had, throws and changes nothing.
    void replace(std::size_t pos, std::size_t removed, std::string_view inserted);
    void assign(TextMemory text);
    // The capacity beyond `size` bytes with which a text taken over grows its first
    // gap in place, for an edit of up to 4 KiB: without it the first keystroke
    // copies the whole text into fresh memory.
    [[nodiscard]] static std::size_t roomToGrow(std::size_t size);
    // The buffer's memory, emptied, for a text to be made in; the buffer is left empty.
    [[nodiscard]] TextMemory takeMemory();
    // Makes the buffer's memory hold at least `bytes`, the text as it was, with room
    // to grow past them where it must grow; throws and changes nothing when it cannot.
    void reserve(std::size_t bytes);
    // Hands the text, in one piece, to rewrite(TextMemory&), which may change it and its
    // size in place; the gap's memory is the spare capacity. Memory far beyond what the new
    // text and its room to grow need goes back to the system, the capacity staying.
    template <typename Rewrite> void rewrite(Rewrite&& rewrite) {
        moveGap(size());
        store_.setSize(gapStart_);
        gapEnd_ = gapStart_;
        rewrite(store_);
        gapStart_ = gapEnd_ = store_.size();
        releaseSpare();
    }

  private:
    [[nodiscard]] std::size_t gapLength() const { return gapEnd_ - gapStart_; }
    void moveGap(std::size_t pos);
    void releaseSpare();
    // Makes the gap at least `needed` bytes long.
    void growGap(std::size_t needed);

    // The text before the gap, the gap, then the text after it. The gap's bytes are never
    // read, so in a block they may be left unwritten.
    TextMemory store_;
    std::size_t gapStart_ = 0;
    std::size_t gapEnd_ = 0;
};

} // namespace vexlora
