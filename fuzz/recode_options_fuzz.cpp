// The recoder's command line: any arguments parse as a separate reference
// reading of them, written from the GNU rules and the option list, does (the
// same request, and for a command line taken the same options); a rejected
// command line says why; an accepted one, written out again in long options,
// parses to the same request and the same options; parsing is repeatable.
// The input is the arguments, separated by NUL bytes.

#include "fuzz_check.hpp"
#include "recode_options.hpp"
#include "reference_recode_options.hpp"

#include "core/ansi/ansi.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace vexlora;

namespace {

std::vector<std::string> splitArguments(std::string_view data) {
    std::vector<std::string> args;
    for (std::size_t start = 0; start <= data.size();) {
        const std::size_t end = std::min(data.find('\0', start), data.size());
        args.emplace_back(data.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

// The option texts as they were typed: under --to-utf8 the parser took them as UTF-8.
std::string typed(const AnsiText& text, const RecodeOptions& options) {
    return options.toUtf8 ? cp1251ToUtf8(text) : text;
}

// The same command line in long options with "=", in a fixed order, files after "--".
std::vector<std::string> writtenOut(const ParsedCommandLine& parsed) {
    const RecodeOptions& options = parsed.options;
    constexpr const char* kPresets[] = {"identity", "blank-controls", "blank-controls-keep-breaks"};
    std::vector<std::string> args;
    for (const TableAction& action : options.tableActions) {
        if (const auto* a = std::get_if<PresetAction>(&action))
            args.push_back(std::string("--preset=") + kPresets[static_cast<int>(a->kind)]);
        else if (const auto* a = std::get_if<LayoutAction>(&action))
            args.push_back(a->lowerCase ? "--layout=lower" : "--layout=upper");
        else if (const auto* a = std::get_if<SubstituteAction>(&action))
            args.push_back("--substitute=" + typed(a->text, options));
        else if (const auto* a = std::get_if<SetEntryAction>(&action))
            args.push_back("--set=" + std::to_string(a->code) + "=" + typed(a->text, options));
        else if (const auto* a = std::get_if<LoadCharsetAction>(&action))
            args.push_back("--charset=" + a->path);
        else if (const auto* a = std::get_if<SaveCharsetAction>(&action))
            args.push_back("--save-charset=" + a->path);
        else if (const auto* a = std::get_if<CodePageAction>(&action))
            args.push_back("--codepage=" + a->name);
        else if (const auto* a = std::get_if<ShownAsAction>(&action))
            args.push_back("--shown-as=" + a->page);
        else if (const auto* a = std::get_if<TransliterationAction>(&action))
            args.push_back("--translit=" + a->scheme);
    }
    if (options.caps)
        args.push_back(*options.caps == CapsMode::Words ? "--caps=words" : "--caps=sentences");
    args.push_back("--width=" + std::to_string(options.width));
    if (options.fromUtf8)
        args.push_back("--from-utf8");
    if (options.toUtf8)
        args.push_back("--to-utf8");
    for (const std::string& page : options.shownAsUtf8)
        args.push_back("--shown-as-utf8=" + page);
    if (options.toCodePage)
        args.push_back("--to-codepage=" + *options.toCodePage);
    if (options.strict)
        args.push_back("--strict");
    if (options.verbose)
        args.push_back("--verbose");
    if (options.output)
        args.push_back("--output=" + *options.output);
    if (parsed.request == ParsedCommandLine::Request::Guess)
        args.push_back("--guess");
    args.push_back("--");
    args.insert(args.end(), options.files.begin(), options.files.end());
    return args;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // More arguments than this only make the runs slower.
    if (size > 4096)
        return 0;
    const std::vector<std::string> args =
        splitArguments({reinterpret_cast<const char*>(data), size});
    const ParsedCommandLine parsed = parseCommandLine(args);

    const ParsedCommandLine again = parseCommandLine(args);
    FUZZ_REQUIRE(again.request == parsed.request);
    FUZZ_REQUIRE(again.options == parsed.options);
    FUZZ_REQUIRE(again.error == parsed.error);

    using Request = ParsedCommandLine::Request;
    const ParsedCommandLine reference = fuzz::referenceParse(args);
    FUZZ_REQUIRE(parsed.request == reference.request);
    if (parsed.request == Request::Recode || parsed.request == Request::Guess)
        FUZZ_REQUIRE(parsed.options == reference.options);

    switch (parsed.request) {
    case Request::Error:
        // One line at least that says what was wrong, never an empty complaint.
        FUZZ_REQUIRE(!parsed.error.empty() && parsed.error.front() != '\n');
        return 0;
    case Request::Help:
    case Request::Version:
    case Request::ListCodePages:
        FUZZ_REQUIRE(parsed.error.empty());
        return 0;
    case Request::Recode:
    case Request::Guess:
        break;
    }
    FUZZ_REQUIRE(parsed.error.empty());
    const ParsedCommandLine reread = parseCommandLine(writtenOut(parsed));
    FUZZ_REQUIRE(reread.request == parsed.request);
    FUZZ_REQUIRE(reread.options == parsed.options);
    return 0;
}
