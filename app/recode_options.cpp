/*
 * Turns the recoder's arguments into a ParsedCommandLine: what was requested, the options, or an
 * error text. parseCommandLine lets getopt_long walk a private copy of the arguments, handles
 * flags and files itself, and passes options with a value to applyValue, which checks them and
 * queues table options without carrying them out. The C library's messages are turned off, so the
 * helpers build the complaints here. Checks that need the whole command line come after the loop.
 * getopt_long keeps its state in globals, so two parses must not overlap.
 */
#include "recode_options.hpp"

#include "core/table/codepage.hpp"
#include "core/table/translit.hpp"

#include <algorithm>

#include <array>
#include <cstdint>
#include <getopt.h>
#include <initializer_list>
#include <string_view>

namespace vexlora {
namespace {

// Long options without a short form are told apart by values past any byte.
enum LongOnly : int {
    kPreset = 256,
    kLayout,
    kSubstitute,
    kSet,
    kCodePage,
    kTranslit,
    kSaveCharset,
    kCaps,
    kUtf8,
    kToUtf8,
    kFromUtf8,
    kGuess,
    kVerbose,
    kShownAs,
    kShownAsUtf8,
    kToCodePage,
    kStrict,
};

// The entry of nulls ends the table for getopt_long and is included in the array size, which has
// to grow with each new option. Searches through the table skip it by its null name. The last
// field is the value getopt_long returns; an option that also has a short form uses that letter.
constexpr std::array<option, 24> kLongOptions = {{
    {"preset", required_argument, nullptr, kPreset},
    {"layout", required_argument, nullptr, kLayout},
    {"substitute", required_argument, nullptr, kSubstitute},
    {"set", required_argument, nullptr, kSet},
    {"codepage", required_argument, nullptr, kCodePage},
    {"shown-as", required_argument, nullptr, kShownAs},
    {"shown-as-utf8", required_argument, nullptr, kShownAsUtf8},
    {"translit", required_argument, nullptr, kTranslit},
    {"charset", required_argument, nullptr, 'c'},
    {"save-charset", required_argument, nullptr, kSaveCharset},
    {"caps", required_argument, nullptr, kCaps},
    {"width", required_argument, nullptr, 'w'},
    {"utf8", no_argument, nullptr, kUtf8},
    {"to-utf8", no_argument, nullptr, kToUtf8},
    {"from-utf8", no_argument, nullptr, kFromUtf8},
    {"to-codepage", required_argument, nullptr, kToCodePage},
    {"strict", no_argument, nullptr, kStrict},
    {"output", required_argument, nullptr, 'o'},
    {"guess", no_argument, nullptr, kGuess},
    {"verbose", no_argument, nullptr, kVerbose},
    {"list-codepages", no_argument, nullptr, 'l'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
}};

// "-": every argument that is not an option comes back in order as value 1, so
// files keep their place among the options whatever POSIXLY_CORRECT says.
// ":": a missing value is told apart from an unknown option, and nothing is printed.
constexpr const char* kShortOptions = "-:c:w:o:lhV";
constexpr int kFileArgument = 1;

// Finds an option by the value getopt_long gives for it, so 'c' leads to "charset". A letter with
// no entry gives null.
[[nodiscard]] const option* longOptionFor(int value) {
    for (const option& candidate : kLongOptions) {
        if (candidate.name != nullptr && candidate.val == value)
            return &candidate;
    }
    return nullptr;
}

// Joins pieces into one string (also sidesteps a false -Wrestrict of GCC 12 on
// a literal added to a std::string).
[[nodiscard]] std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

[[nodiscard]] std::string quoted(std::string_view text) {
    return joined({"'", text, "'"});
}

// The C library's own complaint about a long option it could not take, which it
// does not print with errors turned off.
[[nodiscard]] std::string unknownLongOption(std::string_view arg) {
    // The argument must start with "--". In "--foo=bar" the '=' is at 5, so 3 characters are
    // taken, "foo". Without '=' the count is huge and substr stops at the end of the argument.
    const std::string_view name = arg.substr(2, arg.find('=') - 2);
    std::string matches;
    int count = 0;
    for (const option& candidate : kLongOptions) {
        // getopt_long accepts a shortened name if it fits one option only, so the possible
        // meanings are those that begin with it. "--to" collects '--to-utf8' and '--to-codepage',
        // in table order.
        if (candidate.name != nullptr && std::string_view(candidate.name).starts_with(name)) {
            matches += joined({" '--", candidate.name, "'"});
            ++count;
        }
    }
    // Several matches mean the name was too short; otherwise the option is reported as unknown.
    if (count > 1)
        return joined({"option ", quoted(arg), " is ambiguous; possibilities:", matches});
    return joined({"unrecognized option ", quoted(arg)});
}

// The valid-arguments lines of code page names, each with its alias.
[[nodiscard]] std::string pageList(const std::vector<std::string_view>& names) {
    std::string valid;
    for (const std::string_view name : names) {
        valid += joined({"\n  - ", quoted(name)});
        // codePageAlias gives an empty view for a page without an alias, and the line then ends
        // after the name.
        if (const std::string_view alias = codePageAlias(name); !alias.empty())
            valid += joined({", ", quoted(alias)});
    }
    return valid;
}

// Each piece of `validLines` brings its own leading line break, so nothing separates it from the
// heading.
[[nodiscard]] std::string invalidArgument(std::string_view value, std::string_view option,
                                          std::string_view validLines) {
    return joined({"invalid argument ", quoted(value), " for ", quoted(option),
                   "\nValid arguments are:", validLines});
}

// A plain decimal number up to `max`: digits only, no sign, no blanks.
[[nodiscard]] std::optional<std::uint32_t> parseDecimal(std::string_view text, std::uint32_t max) {
    // Without this check an empty text would pass the loop and count as 0.
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the value before a step is at most `max` and ten times that
        // fits in 64 bits however long the text is. With a `max` of 255, "256" goes 2, 25, 256 and
        // is refused at the last digit. Leading zeros are accepted: "007" gives 7.
        if (value > max)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

[[nodiscard]] bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Only A to Z are folded, whatever the locale; other bytes must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Applies one option's value; returns what was wrong with it, or nothing.
std::optional<std::string> applyValue(int option, std::string_view value, RecodeOptions& options) {
    // Table options are appended to tableActions, which keeps their order on the command line and
    // lets them be repeated. --caps, --width, --output and --to-codepage set a single field, so
    // the last one given wins.
    switch (option) {
    case kPreset: {
        constexpr std::array<std::pair<std::string_view, PresetKind>, 3> kinds = {{
            {"identity", PresetKind::Identity},
            {"blank-controls", PresetKind::BlankControls},
            {"blank-controls-keep-breaks", PresetKind::BlankControlsKeepBreaks},
        }};
        // Names must match exactly, including case. The list in the error text below is written by
        // hand and has to follow this table.
        for (const auto& [name, kind] : kinds) {
            if (value == name) {
                options.tableActions.emplace_back(PresetAction{kind});
                return std::nullopt;
            }
        }
        return invalidArgument(value, "--preset",
                               "\n  - 'identity'\n  - 'blank-controls'\n"
                               "  - 'blank-controls-keep-breaks'");
    }
    case kLayout:
        if (value != "upper" && value != "lower")
            return invalidArgument(value, "--layout", "\n  - 'upper'\n  - 'lower'");
        options.tableActions.emplace_back(LayoutAction{value == "lower"});
        return std::nullopt;
    case kSubstitute:
        options.tableActions.emplace_back(SubstituteAction{AnsiText(value)});
        return std::nullopt;
    case kSet: {
        // The first '=' splits the value, so "65=a=b" sets entry 65 to "a=b" and "65=" sets it to
        // an empty text.
        const std::size_t equals = value.find('=');
        // Without '=' the whole value is parsed as the code, so a bare "65" gives a number here
        // and is refused only by the npos test below.
        const auto code = parseDecimal(value.substr(0, equals), 255);
        if (equals == std::string_view::npos || !code)
            return joined(
                {"invalid entry: ", quoted(value), " (CODE=TEXT with CODE from 0 to 255)"});
        // The code is at most 255 by now, so the cast loses nothing, and `equals` is a real
        // position, so adding 1 stays within the value.
        options.tableActions.emplace_back(
            SetEntryAction{static_cast<unsigned char>(*code), AnsiText(value.substr(equals + 1))});
        return std::nullopt;
    }
    case kCodePage:
        // Tested before the real pages. The constant's own spelling is stored rather than the
        // user's, so later code can compare it exactly whatever case was typed.
        if (sameIgnoringAsciiCase(value, kGuessedCodePage)) {
            options.tableActions.emplace_back(CodePageAction{std::string(kGuessedCodePage)});
            return std::nullopt;
        }
        if (const auto name = canonicalCodePageName(value)) {
            // The canonical name is stored, so an alias and the name it stands for give the same
            // action.
            options.tableActions.emplace_back(CodePageAction{std::string(*name)});
            return std::nullopt;
        }
        return invalidArgument(value, "--codepage",
                               pageList(supportedCodePageNames()) +
                                   joined({"\n  - ", quoted(kGuessedCodePage), " (guessed)"}));
    case kShownAs:
        if (const auto name = canonicalCodePageName(value)) {
            options.tableActions.emplace_back(ShownAsAction{std::string(*name)});
            return std::nullopt;
        }
        return invalidArgument(value, "--shown-as", pageList(supportedCodePageNames()));
    case kShownAsUtf8:
        if (const auto name = canonicalShownAsName(value)) {
            // Kept apart from tableActions because it changes the input before the table reads it.
            // Its place among the table options therefore has no effect, but the order of several
            // such options is kept.
            options.shownAsUtf8.emplace_back(*name);
            return std::nullopt;
        }
        return invalidArgument(value, "--shown-as-utf8", pageList(shownAsPageNames()));
    case kToCodePage:
        if (const auto name = canonicalCodePageName(value)) {
            options.toCodePage = std::string(*name);
            return std::nullopt;
        }
        return invalidArgument(value, "--to-codepage", pageList(supportedCodePageNames()));
    case kTranslit: {
        const auto names = transliterationNames();
        // Scheme names are compared exactly; unlike the guessed code page, case matters.
        if (std::find(names.begin(), names.end(), value) == names.end()) {
            std::string valid;
            for (const std::string_view name : names)
                valid += joined({"\n  - ", quoted(name)});
            return invalidArgument(value, "--translit", valid);
        }
        options.tableActions.emplace_back(TransliterationAction{std::string(value)});
        return std::nullopt;
    }
    case 'c':
        // Only the path is noted here; the parser opens no file, so a missing one is not found at
        // this point.
        options.tableActions.emplace_back(LoadCharsetAction{std::string(value)});
        return std::nullopt;
    case kSaveCharset:
        // Queued among the table actions because its position decides which state of the table is
        // saved.
        options.tableActions.emplace_back(SaveCharsetAction{std::string(value)});
        return std::nullopt;
    case kCaps:
        if (value != "sentences" && value != "words")
            return invalidArgument(value, "--caps", "\n  - 'sentences'\n  - 'words'");
        options.caps = value == "words" ? CapsMode::Words : CapsMode::Sentences;
        return std::nullopt;
    case 'w': {
        // The upper limit is that of a signed 32-bit number, so the cast below cannot overflow. 0
        // is accepted and means no cutting.
        const auto width = parseDecimal(value, INT32_MAX);
        if (!width)
            return joined({"invalid width: ", quoted(value), " (a number from 0 to 2147483647)"});
        options.width = static_cast<std::int32_t>(*width);
        return std::nullopt;
    }
    case 'o':
        options.output = std::string(value);
        return std::nullopt;
    // The parser does not get here: each option in kLongOptions that takes a value has its own
    // case above. A new one without a case would be accepted and ignored.
    default:
        return std::nullopt;
    }
}

// Must run only once per parse, since a second pass would take text already in Windows-1251 for
// UTF-8. Actions without a text of their own, such as file paths, are left as they are.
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
    // Returns a copy of `parsed` that still holds the options read so far. The error replaces a
    // Guess request made earlier on the command line.
    const auto fail = [&parsed](std::string message) {
        parsed.request = ParsedCommandLine::Request::Error;
        parsed.error = std::move(message);
        return parsed;
    };

    // getopt_long takes pointers to writable characters, so the arguments are copied. `argv`
    // points into these strings, which must not be changed or moved once it is filled.
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    // getopt_long skips the first element as the program's name, so one has to be there or the
    // first argument would be lost.
    storage.emplace_back("vexlora-recode");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : storage)
        argv.push_back(arg.data());
    // The array ends in a null pointer like the one main receives; argc does not count it.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    // 0 makes the C library start afresh, as every parse must.
    optind = 0;
    // Keeps the library from printing to standard error; the messages are returned to the caller
    // instead.
    opterr = 0;
    for (;;) {
        const int got =
            ::getopt_long(argc, argv.data(), kShortOptions, kLongOptions.data(), nullptr);
        if (got == -1)
            break;
        // When a long option is refused, optind has already moved past it, so the argument before
        // optind is that option as the user typed it.
        const std::string_view current = optind > 0 ? argv[optind - 1] : "";
        const bool wasLong = current.starts_with("--");
        // For a short option optopt is its letter. The cast would cut a long-only value such as
        // 256 to 0, but shortName is used only in messages about short options.
        const char shortOption = static_cast<char>(optopt);
        const std::string_view shortName(&shortOption, 1);
        switch (got) {
        case kFileArgument:
            options.files.emplace_back(optarg);
            continue;
        case ':':
            // optopt holds the option's value, 'w' for --width, so the message gives the full name
            // even if "--wid" was typed.
            if (wasLong)
                return fail(
                    joined({"option '--", longOptionFor(optopt)->name, "' requires an argument"}));
            return fail(joined({"option requires an argument -- '", shortName, "'"}));
        case '?':
            // The library sets optopt to 0 for a long option it does not know or finds ambiguous,
            // which leaves only the typed text to go by.
            if (optopt == 0)
                return fail(unknownLongOption(current));
            // A known long option ends up here when it was given a value it does not take, as in
            // "--utf8=x".
            if (const option* known = longOptionFor(optopt); known != nullptr && wasLong)
                return fail(joined({"option '--", known->name, "' doesn't allow an argument"}));
            return fail(joined({"invalid option -- '", shortName, "'"}));
        // Help, version and the code page list end the parse at once, so mistakes later on the
        // command line are not reported.
        case 'h':
            parsed.request = ParsedCommandLine::Request::Help;
            return parsed;
        case 'V':
            parsed.request = ParsedCommandLine::Request::Version;
            return parsed;
        case 'l':
            parsed.request = ParsedCommandLine::Request::ListCodePages;
            return parsed;
        case kUtf8:
            options.fromUtf8 = options.toUtf8 = true;
            continue;
        case kToUtf8:
            options.toUtf8 = true;
            continue;
        case kFromUtf8:
            options.fromUtf8 = true;
            continue;
        case kGuess:
            // Unlike help, parsing goes on, because the guess needs the files and options that may
            // follow.
            parsed.request = ParsedCommandLine::Request::Guess;
            continue;
        case kVerbose:
            options.verbose = true;
            continue;
        case kStrict:
            options.strict = true;
            continue;
        default:
            // Only options with a required value reach this branch, so optarg is not null when it
            // becomes a string_view.
            if (auto error = applyValue(got, optarg, options))
                return fail(std::move(*error));
        }
    }
    // Other file names came through the loop as kFileArgument; what is left here are the arguments
    // after "--", added behind them.
    for (int i = optind; i < argc; ++i)
        options.files.emplace_back(argv[i]);
    // Tested after the loop because the two options can come in either order.
    if (options.toUtf8 && options.toCodePage)
        return fail("the output is either UTF-8 or a code page: --to-codepage cannot go with "
                    "--to-utf8 or --utf8");
    // Waits for the end of the loop because --to-utf8 may stand after the texts it applies to.
    // With --from-utf8 alone the texts are left as Windows-1251 bytes.
    if (options.toUtf8)
        convertOptionTexts(options);
    return parsed;
}

std::string helpText() {
    // One raw string, interrupted where the macros are joined in, so these must be string
    // literals. The option names, value lists and limits are written out by hand and have to be
    // kept in step with kLongOptions and applyValue.
    return R"(Usage: vexlora-recode [OPTION]... [FILE]...
Re-code text byte by byte through a table of 256 replacement texts.

With no FILE, or when FILE is -, read standard input. The FILEs are one input,
decoded through the table, then --caps, then --width, and written to standard
output.

Mandatory arguments to long options are mandatory for short options too.

The table starts as the Identity set. Table options, in the order given:
      --preset=SET          a fixed set: identity, blank-controls or
                              blank-controls-keep-breaks
      --layout=upper|lower  the keyboard-layout set (upper: "QWERTY/ЯВЕРТЫ",
                              lower: "qwerty/яверты")
      --substitute=TEXT     the substitution string
      --set=CODE=TEXT       one entry: CODE 0..255 (decimal), TEXT may be empty
      --codepage=NAME       re-read text written in code page NAME as
                              Windows-1251 (see --list-codepages; any case);
                              auto: the repair --guess finds, whatever it is
      --shown-as=NAME       undo Windows-1251 text shown as code page NAME and
                              saved as Windows-1251: the bytes go back through
                              that before the table so far (given twice, it
                              undoes two such mistakes, in the order made)
      --translit=SCHEME     write the Russian letters in Latin: icao (ICAO
                              Doc 9303, as in passports), ala-lc, gost-52535,
                              gost-7034 or gost-16876
  -c, --charset=FILE        load a charset file
      --save-charset=FILE   write the table as it stands at that point to FILE
                              (no extension added)

Text:
      --caps=sentences|words  the capitalisation repair of the decoded text
  -w, --width=N             cut the result into lines of N bytes (0: none)
      --from-utf8           the input (the FILEs or standard input) is UTF-8,
                              made Windows-1251 before the table reads it
      --to-utf8             the output is UTF-8, and so are the texts of
                              --substitute and --set (wherever it stands)
      --utf8                both --from-utf8 and --to-utf8
      --shown-as-utf8=NAME  the input is text shown as code page NAME (or
                              WINDOWS-1252) and saved as UTF-8: it becomes
                              NAME's bytes again, before --from-utf8
      --to-codepage=NAME    write the output in code page NAME
                            A code-page set gives all of its page's characters
                            to UTF-8 and other pages; a character with no
                            place on the way becomes "?", and the count of
                            them is told on standard error
      --strict              such a character is an error instead
  -o, --output=FILE         write the result to FILE instead, replacing FILE
                              only once the result is complete

Finding the code page:
      --guess               print the most likely garbling of the input (its
                              first 256 KiB, as the table would read it), its
                              repair (a bundled charset file or options) and a
                              confidence; two when neither clearly wins
      --verbose             with --guess, every code page, best first; with
                              --codepage=auto, the guess on standard error
  -l, --list-codepages      list the code page names with their aliases

  -h, --help                display this help and exit
  -V, --version             output version information and exit
      --                    end of options: every later argument is a FILE

Charset files are always Windows-1251 bytes.

Exit status:
 0  if OK,
 1  if a file cannot be read or written, or --guess finds no Cyrillic
    letters, or --strict meets a character with no place on the way,
 2  for a bad option or value.

Report bugs to: )" VEXLORA_BUG_ADDRESS R"(
Vexlora home page: <)" VEXLORA_HOME_PAGE R"(>
)";
}

std::string versionText() {
    // The version macro is joined to the text around it at compile time, so it too must be a
    // string literal.
    return "vexlora-recode (Vexlora) " VEXLORA_VERSION "\n"
           "Copyright (C) 2026 Vexlora developers\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string codePageListText() {
    std::string text;
    for (const std::string_view name : supportedCodePageNames()) {
        text += name;
        // A page with an alias gives "NAME ALIAS" on its line; one without gives the name alone,
        // with no trailing blank.
        if (const std::string_view alias = codePageAlias(name); !alias.empty())
            text.append(" ").append(alias);
        text += '\n';
    }
    return text;
}

} // namespace vexlora
