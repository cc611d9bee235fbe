#pragma once
// The command line of vexlora-recode, read into plain data.

#include "core/table.hpp"
#include "core/tools.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vexlora {

struct PresetAction {
    PresetKind kind;
};
struct LayoutAction {
    bool lowerCase;
};
struct SubstituteAction {
    AnsiText text;
};
struct SetEntryAction {
    unsigned char code;
    AnsiText text;
};
struct LoadCharsetAction {
    std::string path;
};
struct SaveCharsetAction {
    std::string path;
};
struct CodePageAction {
    SubstitutionTable table;
};

// One table option; they are applied in the order given.
using TableAction = std::variant<PresetAction, LayoutAction, SubstituteAction, SetEntryAction,
                                 LoadCharsetAction, SaveCharsetAction, CodePageAction>;

struct RecodeOptions {
    std::vector<TableAction> tableActions;
    std::optional<CapsMode> caps;
    std::int32_t width = 0; // 0: no cutting
    bool utf8 = false;
    // "-" is standard input; none given means standard input alone.
    std::vector<std::string> files;
};

struct ParsedCommandLine {
    enum class Request { Recode, Help, Version, Error };
    Request request = Request::Recode;
    RecodeOptions options;
    std::string error; // what was wrong, for Request::Error
};

// Reads the arguments after the program name, left to right. With --utf8
// (wherever it stands) the texts of --substitute and --set are taken as UTF-8.
[[nodiscard]] ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

[[nodiscard]] std::string usageLine();
[[nodiscard]] std::string helpText();

} // namespace vexlora
