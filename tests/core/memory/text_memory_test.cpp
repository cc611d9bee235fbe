#include "core/editing/gap_buffer.hpp"
#include "core/memory/text_memory.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

using namespace vexlora;

namespace {

TEST(TextMemory, TakesAStringOverWithItsRoomAndWithoutACopy) {
    std::string text(1000, 'a');
    text.reserve(5000);
    const char* const bytes = text.data();
    const TextMemory memory(std::move(text));
    EXPECT_EQ(memory.data(), bytes);
    EXPECT_EQ(memory.size(), 1000u);
    EXPECT_GE(memory.capacity(), 5000u);
}

TEST(TextMemory, ABlockKeepsTheTextAndStaysWhereItIsWhileItHasRoom) {
    TextMemory memory(std::string("head"));
    char* const block = memory.reserveBlock(100);
    EXPECT_EQ(memory.view(), "head");
    EXPECT_GE(memory.capacity(), 100u);
    std::memcpy(block + 4, "tail", 4);
    memory.setSize(8);
    EXPECT_EQ(memory.view(), "headtail");
    EXPECT_EQ(memory.reserveBlock(50), block);
    memory.clear();
    EXPECT_TRUE(memory.empty());
    EXPECT_EQ(memory.reserveBlock(100), block) << "emptied, the block is kept for the next text";
    std::memcpy(block, "abc", 3);
    memory.setSize(3);
    const char* const grown = memory.reserveBlock(100000);
    EXPECT_GE(memory.capacity(), 100000u);
    EXPECT_EQ(memory.view(), "abc") << "the text moves with a block that grows";
    EXPECT_EQ(memory.data(), grown);
}

// The window makes each output in the memory of the one before: an output a little longer
// than the last must not cost a new block every time.
TEST(TextMemory, MemoryOutgrownAtLeastDoubles) {
    TextMemory memory;
    memory.reserveBlock(1000);
    memory.reserveBlock(1001);
    EXPECT_GE(memory.capacity(), 2000u);
    const char* const block = memory.data();
    EXPECT_EQ(memory.reserveBlock(1500), block);
    TextMemory text(std::string(10, 'x'));
    text.reserveBlock(5);
    EXPECT_EQ(text.view(), std::string(10, 'x')) << "never smaller than its text";
}

TEST(TextMemory, AMoveLeavesNothingBehind) {
    TextMemory fromString(std::string(100, 'x'));
    TextMemory fromBlock;
    fromBlock.reserveBlock(100);
    fromBlock.setSize(10);
    for (TextMemory* source : {&fromString, &fromBlock}) {
        const char* const bytes = source->data();
        const std::size_t size = source->size();
        TextMemory taken(std::move(*source));
        EXPECT_EQ(taken.data(), bytes);
        EXPECT_EQ(taken.size(), size);
        EXPECT_TRUE(source->empty());
        EXPECT_LT(source->capacity(), 100u);
        TextMemory assigned;
        assigned = std::move(taken);
        EXPECT_EQ(assigned.data(), bytes);
        EXPECT_TRUE(taken.empty());
    }
}

// A text decoded into a block becomes a pane's bytes as it stands: its room is the first gap,
// and the block goes back out for the next text.
TEST(TextMemory, AGapBufferTakesABlockOverAndGrowsItsGapInItsRoom) {
    TextMemory memory;
    char* const block = memory.reserveBlock(5000 + GapBuffer::roomToGrow(5000));
    std::memset(block, 'a', 5000);
    memory.setSize(5000);
    GapBuffer buffer(std::move(memory));
    buffer.replace(2500, 0, std::string(4096, 'b'));
    EXPECT_EQ(buffer.front().data(), block);
    EXPECT_EQ(buffer.size(), 9096u);
    EXPECT_EQ(buffer.text(),
              std::string(2500, 'a') + std::string(4096, 'b') + std::string(2500, 'a'));
    const TextMemory back = buffer.takeMemory();
    EXPECT_EQ(back.data(), block);
    EXPECT_TRUE(back.empty());
    EXPECT_TRUE(buffer.empty());
}

// Past its room the gap grows into a larger block, which holds the text around the gap.
TEST(TextMemory, AGapBufferOutgrowingItsBlockKeepsItsText) {
    TextMemory memory;
    std::memcpy(memory.reserveBlock(10), "0123456789", 10);
    memory.setSize(10);
    GapBuffer buffer(std::move(memory));
    buffer.replace(5, 2, std::string(20000, '-'));
    EXPECT_EQ(buffer.text(), "01234" + std::string(20000, '-') + "789");
}

} // namespace
