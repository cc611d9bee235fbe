#pragma once
// The command line of vexlora-recode, read into plain data.

#include "core/table/table.hpp"
#include "core/tools/tools.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vexlora {

struct PresetAction {
    PresetKind kind;
    bool operator==(const PresetAction&) const = default;
};
struct LayoutAction {
    bool lowerCase;
    bool operator==(const LayoutAction&) const = default;
};
struct SubstituteAction {
    AnsiText text;
    bool operator==(const SubstituteAction&) const = default;
};
struct SetEntryAction {
    unsigned char code;
    AnsiText text;
    bool operator==(const SetEntryAction&) const = default;
};
struct LoadCharsetAction {
    std::string path;
    bool operator==(const LoadCharsetAction&) const = default;
};
struct SaveCharsetAction {
    std::string path;
    bool operator==(const SaveCharsetAction&) const = default;
};
struct CodePageAction {
    // As supportedCodePageNames spells it, or kGuessedCodePage.
    std::string name;
    bool operator==(const CodePageAction&) const = default;
};

// Undo Windows-1251 text shown as the page and saved as Windows-1251: every byte first
// goes back through the page's reverse set, then through the table so far.
struct ShownAsAction {
    std::string page; // as supportedCodePageNames spells it
    bool operator==(const ShownAsAction&) const = default;
};

struct TransliterationAction {
    std::string scheme; // one of transliterationNames
    bool operator==(const TransliterationAction&) const = default;
};

// The --codepage value that stands for the page guessed from the input.
inline constexpr std::string_view kGuessedCodePage = "auto";

// One table option; they are applied in the order given.
using TableAction =
    std::variant<PresetAction, LayoutAction, SubstituteAction, SetEntryAction, LoadCharsetAction,
                 SaveCharsetAction, CodePageAction, ShownAsAction, TransliterationAction>;

struct RecodeOptions {
    std::vector<TableAction> tableActions;
    std::optional<CapsMode> caps;
    std::int32_t width = 0; // 0: no cutting
    // The input is UTF-8, turned into Windows-1251 before the table sees it.
    bool fromUtf8 = false;
    // The output, and so the texts of --substitute and --set, are UTF-8.
    bool toUtf8 = false;
    // Pages the input was shown as and then saved as UTF-8, in the order of those
    // mistakes, as shownAsPageNames spells them: undone the last first, before fromUtf8.
    std::vector<std::string> shownAsUtf8;
    // The page the output is written in, as supportedCodePageNames spells it.
    std::optional<std::string> toCodePage;
    // A character with no place in the output is an error.
    bool strict = false;
    bool verbose = false;
    // Where the result goes instead of standard output.
    std::optional<std::string> output;
    // "-" is standard input; none given means standard input alone.
    std::vector<std::string> files;
    bool operator==(const RecodeOptions&) const = default;
};

struct ParsedCommandLine {
    enum class Request { Recode, Guess, Help, Version, ListCodePages, Error };
    Request request = Request::Recode;
    RecodeOptions options;
    // What was wrong, for Request::Error: one line, or several where the
    // valid values follow it.
    std::string error;
};

// Reads the arguments after the program name as GNU tools do: short options,
// unambiguous abbreviations of long ones, "--opt=value" and "--opt value", "--"
// ending the options; files may stand between options. The first problem, left
// to right, is the one reported; --help, --version and --list-codepages end the
// reading where they stand. With --to-utf8 or --utf8 (wherever it stands) the
// texts of --substitute and --set are taken as UTF-8.
[[nodiscard]] ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

[[nodiscard]] std::string helpText();
[[nodiscard]] std::string versionText();
// What --list-codepages prints: each name with its alias, one page a line.
[[nodiscard]] std::string codePageListText();

} // namespace vexlora
