#pragma once
// The window bench's child processes: each is the program started afresh, the way
// it starts for the user, and prints its figures on one line.

#include <QStringList>

namespace vexlora::ui::bench {

// The command-line form of each child, as main() reads it back: the option, then
// the file where the child takes one.
inline constexpr char kPainted[] = "--painted";       // [FILE]: start to content painted
inline constexpr char kBareLabel[] = "--bare-label";  // a Qt window with one label
inline constexpr char kCellEdits[] = "--cell-edits";  // FILE: memory over 100 cell edits
inline constexpr char kTyping[] = "--typing";         // FILE: keystrokes, cell edits, width 80
inline constexpr char kKeystrokes[] = "--keystrokes"; // FILE: keystrokes alone
inline constexpr char kFocus[] = "--focus";           // FILE: focus changes with a 70 KiB entry
inline constexpr char kWidthOne[] = "--width-one";    // FILE: width 1 and back to 0

// Runs the child that the arguments name; -1 when they name none.
[[nodiscard]] int runChild(int argc, char** argv);

// Starts a child of this program and returns the words it printed, {"failed"} when it
// failed; `started` gets the time it was started at.
[[nodiscard]] QStringList startChild(const QStringList& arguments, long long* started = nullptr,
                                     const QStringList& environment = {});

} // namespace vexlora::ui::bench
