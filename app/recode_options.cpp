#include "recode_options.hpp"

#include "core/codepage.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace vexlora {
namespace {

// A plain decimal number up to `max`: digits only, no sign, no blanks.
[[nodiscard]] std::optional<std::uint32_t> parseDecimal(std::string_view text, std::uint32_t max) {
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > max)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

[[nodiscard]] std::string invalidValue(std::string_view option, std::string_view value,
                                       std::string_view expected) {
    return "invalid value '" + std::string(value) + "' for " + std::string(option) + " (" +
           std::string(expected) + ")";
}

// Applies one option's value; returns what was wrong with it, or nothing.
using ValueHandler = std::optional<std::string> (*)(std::string_view value, RecodeOptions& options);

std::optional<std::string> presetOption(std::string_view value, RecodeOptions& options) {
    constexpr std::array<std::pair<std::string_view, PresetKind>, 3> kinds = {{
        {"identity", PresetKind::Identity},
        {"blank-controls", PresetKind::BlankControls},
        {"blank-controls-keep-breaks", PresetKind::BlankControlsKeepBreaks},
    }};
    for (const auto& [name, kind] : kinds) {
        if (value == name) {
            options.tableActions.emplace_back(PresetAction{kind});
            return std::nullopt;
        }
    }
    return invalidValue("--preset", value,
                        "identity, blank-controls or blank-controls-keep-breaks");
}

std::optional<std::string> layoutOption(std::string_view value, RecodeOptions& options) {
    if (value != "upper" && value != "lower")
        return invalidValue("--layout", value, "upper or lower");
    options.tableActions.emplace_back(LayoutAction{value == "lower"});
    return std::nullopt;
}

std::optional<std::string> substituteOption(std::string_view value, RecodeOptions& options) {
    options.tableActions.emplace_back(SubstituteAction{AnsiText(value)});
    return std::nullopt;
}

std::optional<std::string> setOption(std::string_view value, RecodeOptions& options) {
    const std::size_t equals = value.find('=');
    const auto code = parseDecimal(value.substr(0, equals), 255);
    if (equals == std::string_view::npos || !code)
        return invalidValue("--set", value, "CODE=TEXT with CODE from 0 to 255");
    options.tableActions.emplace_back(
        SetEntryAction{static_cast<unsigned char>(*code), AnsiText(value.substr(equals + 1))});
    return std::nullopt;
}

std::optional<std::string> charsetOption(std::string_view value, RecodeOptions& options) {
    options.tableActions.emplace_back(LoadCharsetAction{std::string(value)});
    return std::nullopt;
}

std::optional<std::string> saveCharsetOption(std::string_view value, RecodeOptions& options) {
    options.tableActions.emplace_back(SaveCharsetAction{std::string(value)});
    return std::nullopt;
}

std::optional<std::string> codePageOption(std::string_view value, RecodeOptions& options) {
    auto table = codePageTable(value);
    if (!table) {
        std::string names;
        for (const std::string_view name : supportedCodePageNames())
            names += (names.empty() ? "" : ", ") + std::string(name);
        return "unsupported code page '" + std::string(value) +
               "' for --codepage (supported: " + names + ")";
    }
    options.tableActions.emplace_back(CodePageAction{std::move(*table)});
    return std::nullopt;
}

std::optional<std::string> capsOption(std::string_view value, RecodeOptions& options) {
    if (value != "sentences" && value != "words")
        return invalidValue("--caps", value, "sentences or words");
    options.caps = value == "words" ? CapsMode::Words : CapsMode::Sentences;
    return std::nullopt;
}

std::optional<std::string> widthOption(std::string_view value, RecodeOptions& options) {
    const auto width = parseDecimal(value, INT32_MAX);
    if (!width)
        return invalidValue("--width", value, "a number from 0 to 2147483647");
    options.width = static_cast<std::int32_t>(*width);
    return std::nullopt;
}

struct ValueOption {
    std::string_view name;
    ValueHandler handler;
};

constexpr std::array<ValueOption, 9> kValueOptions = {{
    {"--preset", presetOption},
    {"--layout", layoutOption},
    {"--substitute", substituteOption},
    {"--set", setOption},
    {"--charset", charsetOption},
    {"--save-charset", saveCharsetOption},
    {"--codepage", codePageOption},
    {"--caps", capsOption},
    {"--width", widthOption},
}};

void convertOptionTexts(RecodeOptions& options) {
    for (TableAction& action : options.tableActions) {
        if (auto* substitute = std::get_if<SubstituteAction>(&action))
            substitute->text = utf8ToCp1251(substitute->text);
        else if (auto* set = std::get_if<SetEntryAction>(&action))
            set->text = utf8ToCp1251(set->text);
    }
}

} // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    RecodeOptions& options = parsed.options;
    const auto fail = [&parsed](std::string message) {
        parsed.request = ParsedCommandLine::Request::Error;
        parsed.error = std::move(message);
        return parsed;
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg.front() != '-') {
            options.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const bool hasInlineValue = equals != std::string_view::npos;

        if (name == "--help" || name == "--version" || name == "--utf8") {
            if (hasInlineValue)
                return fail("option '" + std::string(name) + "' takes no value");
            if (name == "--help")
                return {ParsedCommandLine::Request::Help, {}, {}};
            if (name == "--version")
                return {ParsedCommandLine::Request::Version, {}, {}};
            options.utf8 = true;
            continue;
        }

        const ValueOption* option = nullptr;
        for (const ValueOption& candidate : kValueOptions) {
            if (candidate.name == name)
                option = &candidate;
        }
        if (option == nullptr)
            return fail("unknown option '" + std::string(arg) + "'");
        if (!hasInlineValue && i + 1 == args.size())
            return fail("option '" + std::string(name) + "' needs a value");
        const std::string_view value =
            hasInlineValue ? arg.substr(equals + 1) : std::string_view(args[++i]);
        if (auto error = option->handler(value, options))
            return fail(std::move(*error));
    }
    if (options.utf8)
        convertOptionTexts(options);
    return parsed;
}

std::string usageLine() {
    return "usage: vexlora-recode [OPTIONS] [FILE...]";
}

std::string helpText() {
    return usageLine() + "\n" +
           R"(Re-codes text byte by byte through a table of 256 replacement texts.

The table starts as the Identity set. Table options, applied in the order given:
  --preset identity|blank-controls|blank-controls-keep-breaks
                          fill the table with a fixed set
  --layout upper|lower    the keyboard-layout set (upper: "QWERTY/ЯВЕРТЫ",
                          lower: "qwerty/яверты")
  --substitute TEXT       the substitution string
  --set CODE=TEXT         one entry; CODE is 0..255 in decimal, TEXT may be empty
  --codepage NAME         re-read text written in code page NAME as Windows-1251
                          (KOI8-R, KOI8-U, CP866, ISO-8859-5, MacCyrillic, CP855,
                          WINDOWS-1251; case does not matter)
  --charset FILE          load a charset file
  --save-charset FILE     write the table as it stands at that point to FILE
                          (no extension added)
Text:
  --caps sentences|words  the capitalisation repair, applied to the decoded text
  --width N               cut the result into lines of N bytes (0: no cutting)
  --utf8                  input, option texts and output are UTF-8, converted at
                          the edges (characters Windows-1251 lacks become "?")
Other:
  --help                  show this help and exit
  --version               show the version and exit
  --                      end of options: every later argument is a FILE

The input is the FILEs concatenated in order, or standard input when none is
given or FILE is "-". The output is the input decoded through the table, then
--caps, then --width, written to standard output. Charset files are always
Windows-1251 bytes.

Exit status: 0 on success, 1 when a file cannot be read or written, 2 for a bad
option or value.
)";
}

} // namespace vexlora
