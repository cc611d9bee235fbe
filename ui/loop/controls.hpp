#pragma once
// The numbers by which the program addresses its controls and commands.

namespace vexlora::ui {

// Code cells are numbered by their byte value, 0..255.
inline constexpr int kCellCount = 256;
inline constexpr int kInputPane = 256;
inline constexpr int kOutputPane = 257;
inline constexpr int kSubstitutionField = 300;
inline constexpr int kWidthSlider = 301;
inline constexpr int kNoControl = -1;

enum class CommandId {
    SaveCharset = 0,
    OpenCharset = 1,
    Exit = 2,
    Substitute = 3,
    IdentitySet = 4,
    BlankControls = 5,
    BlankControlsKeepBreaks = 6,
    UpperLayout = 7,
    LowerLayout = 8,
    SplitLines = 9,
    CapitaliseSentences = 10,
    CapitaliseWords = 11,
    Paste = 12,
    Cut = 13,
    Copy = 14,
    SelectAll = 15,
};

} // namespace vexlora::ui
