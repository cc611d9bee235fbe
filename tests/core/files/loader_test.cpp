/*
 * Checks how a file's bytes become the text to edit. loadedText replaces bytes by the text of
 * their cells in a SubstitutionTable but keeps line breaks, and takeLoadedText must give the same
 * result from a buffer handed over to it. The tests start from identityTable, change it through a
 * preset, an entry or a cell where needed, and compare the view.
 */
#include "core/editing/gap_buffer.hpp"
#include "core/files/loader.hpp"

#include <gtest/gtest.h>

using namespace vexlora;

namespace {

TEST(LoadedText, NulBecomesTheTextOfCellZero) {
    SubstitutionTable table = identityTable();
    EXPECT_EQ(loadedText(table, std::string_view("A\0B", 3)).view(), "A{0}B");
    // The cell, not the entry: an edit of cell 0 alone changes what a NUL loads as.
    table.cells[0] = "<nul>";
    EXPECT_EQ(loadedText(table, std::string_view("\0", 1)).view(), "<nul>");
}

TEST(LoadedText, LineBreaksSurviveEverySet) {
    // CR and LF are control bytes too, but no preset may blank them, whether they come as a pair
    // or alone.
    for (const PresetKind kind :
         {PresetKind::Identity, PresetKind::BlankControls, PresetKind::BlankControlsKeepBreaks}) {
        SubstitutionTable table = identityTable();
        applyPreset(table, kind);
        EXPECT_EQ(loadedText(table, "a\r\nb\nc\r").view(), "a\r\nb\nc\r") << static_cast<int>(kind);
    }
}

TEST(LoadedText, OtherBytesTakeTheirCellText) {
    SubstitutionTable table = identityTable();
    applyPreset(table, PresetKind::BlankControls);
    EXPECT_EQ(loadedText(table, "a\tb").view(), "a b");
    // An entry may shrink or widen the text: "b" vanishes and "c" becomes three letters, so three
    // bytes load as four.
    setEntry(table, 'b', "");
    setEntry(table, 'c', "CCC");
    EXPECT_EQ(loadedText(table, "abc").view(), "aCCC");
}

TEST(LoadedText, LeavesTheInputRoomForItsFirstGapWhereTheLengthIsKept) {
    const std::string file(100000, 'x');
    const TextMemory loaded = loadedText(identityTable(), file);
    EXPECT_EQ(loaded.view(), file);
    EXPECT_GE(loaded.capacity(), file.size() + GapBuffer::roomToGrow(file.size()));
}

TEST(LoadedText, TakingTheFileOverGivesWhatLoadingGives) {
    // The file's bytes are kept as they are only where no cell changes them.
    const std::string_view files[] = {"plain text\r\n", std::string_view("A\0B", 3), "a\tb"};
    for (const PresetKind kind : {PresetKind::Identity, PresetKind::BlankControls}) {
        SubstitutionTable table = identityTable();
        applyPreset(table, kind);
        for (const std::string_view file : files)
            EXPECT_EQ(takeLoadedText(table, AnsiText(file)).view(), loadedText(table, file).view())
                << static_cast<int>(kind) << " " << testing::PrintToString(std::string(file));
    }
    // With a NUL as its own cell text no byte changes, so "A\0B" stays three bytes instead of
    // becoming "A{0}B".
    SubstitutionTable nulKept = identityTable();
    nulKept.cells[0] = std::string(1, '\0');
    EXPECT_EQ(takeLoadedText(nulKept, AnsiText("A\0B", 3)).view(), std::string_view("A\0B", 3));
}

} // namespace
