#pragma once
// The recoder's command line read as GNU tools read theirs, written from those rules
// and the option list alone: no getopt, nothing shared with the parser under test but
// the result's types and the lists of valid names.

#include "recode_options.hpp"

#include "core/ansi/ansi.hpp"
#include "core/table/codepage.hpp"
#include "core/table/translit.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlora::fuzz {

struct ReferenceOption {
    std::string_view name;
    char letter; // the short form, or 0
    bool takesValue;
};

inline constexpr ReferenceOption kReferenceOptions[] = {
    {"preset", 0, true},        {"layout", 0, true},     {"substitute", 0, true},
    {"set", 0, true},           {"codepage", 0, true},   {"shown-as", 0, true},
    {"shown-as-utf8", 0, true}, {"translit", 0, true},   {"charset", 'c', true},
    {"save-charset", 0, true},  {"caps", 0, true},       {"width", 'w', true},
    {"utf8", 0, false},         {"to-utf8", 0, false},   {"from-utf8", 0, false},
    {"to-codepage", 0, true},   {"strict", 0, false},    {"output", 'o', true},
    {"guess", 0, false},        {"verbose", 0, false},   {"list-codepages", 'l', false},
    {"help", 'h', false},       {"version", 'V', false},
};

// Digits only, at least one, no more than `most`.
inline std::optional<std::uint32_t> referenceDecimal(std::string_view text, std::uint64_t most) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > most)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

inline bool referenceIsAuto(std::string_view text) {
    if (text.size() != 4)
        return false;
    std::string lower(text);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == "auto";
}

// What one option does to the result; false for a value it does not take.
inline bool referenceApply(std::string_view name, const std::string& value,
                           ParsedCommandLine& parsed) {
    using Request = ParsedCommandLine::Request;
    RecodeOptions& o = parsed.options;
    auto& actions = o.tableActions;
    if (name == "preset") {
        if (value == "identity")
            actions.emplace_back(PresetAction{PresetKind::Identity});
        else if (value == "blank-controls")
            actions.emplace_back(PresetAction{PresetKind::BlankControls});
        else if (value == "blank-controls-keep-breaks")
            actions.emplace_back(PresetAction{PresetKind::BlankControlsKeepBreaks});
        else
            return false;
    } else if (name == "layout") {
        if (value != "upper" && value != "lower")
            return false;
        actions.emplace_back(LayoutAction{value == "lower"});
    } else if (name == "substitute") {
        actions.emplace_back(SubstituteAction{value});
    } else if (name == "set") {
        const std::size_t equals = value.find('=');
        if (equals == std::string::npos)
            return false;
        const auto code = referenceDecimal(std::string_view(value).substr(0, equals), 255);
        if (!code)
            return false;
        actions.emplace_back(
            SetEntryAction{static_cast<unsigned char>(*code), value.substr(equals + 1)});
    } else if (name == "codepage") {
        if (referenceIsAuto(value)) {
            actions.emplace_back(CodePageAction{"auto"});
        } else if (const auto page = canonicalCodePageName(value)) {
            actions.emplace_back(CodePageAction{std::string(*page)});
        } else {
            return false;
        }
    } else if (name == "shown-as") {
        const auto page = canonicalCodePageName(value);
        if (!page)
            return false;
        actions.emplace_back(ShownAsAction{std::string(*page)});
    } else if (name == "shown-as-utf8") {
        const auto page = canonicalShownAsName(value);
        if (!page)
            return false;
        o.shownAsUtf8.emplace_back(*page);
    } else if (name == "translit") {
        const auto schemes = transliterationNames();
        if (std::find(schemes.begin(), schemes.end(), value) == schemes.end())
            return false;
        actions.emplace_back(TransliterationAction{value});
    } else if (name == "charset") {
        actions.emplace_back(LoadCharsetAction{value});
    } else if (name == "save-charset") {
        actions.emplace_back(SaveCharsetAction{value});
    } else if (name == "caps") {
        if (value != "sentences" && value != "words")
            return false;
        o.caps = value == "words" ? CapsMode::Words : CapsMode::Sentences;
    } else if (name == "width") {
        const auto width = referenceDecimal(value, 2147483647);
        if (!width)
            return false;
        o.width = static_cast<std::int32_t>(*width);
    } else if (name == "utf8") {
        o.fromUtf8 = true;
        o.toUtf8 = true;
    } else if (name == "to-utf8") {
        o.toUtf8 = true;
    } else if (name == "from-utf8") {
        o.fromUtf8 = true;
    } else if (name == "to-codepage") {
        const auto page = canonicalCodePageName(value);
        if (!page)
            return false;
        o.toCodePage = std::string(*page);
    } else if (name == "strict") {
        o.strict = true;
    } else if (name == "output") {
        o.output = value;
    } else if (name == "guess") {
        parsed.request = Request::Guess;
    } else if (name == "verbose") {
        o.verbose = true;
    } else if (name == "list-codepages") {
        parsed.request = Request::ListCodePages;
    } else if (name == "help") {
        parsed.request = Request::Help;
    } else if (name == "version") {
        parsed.request = Request::Version;
    }
    return true;
}

// The long option an argument "--name" or "--name=value" names: its exact name, or
// the one option whose name it begins; nothing for none or several.
inline const ReferenceOption* referenceLongOption(std::string_view name) {
    const ReferenceOption* only = nullptr;
    int count = 0;
    for (const ReferenceOption& option : kReferenceOptions) {
        if (option.name == name)
            return &option;
        if (option.name.substr(0, name.size()) == name) {
            only = &option;
            ++count;
        }
    }
    return count == 1 ? only : nullptr;
}

inline const ReferenceOption* referenceShortOption(char letter) {
    for (const ReferenceOption& option : kReferenceOptions)
        if (option.letter != 0 && option.letter == letter)
            return &option;
    return nullptr;
}

// Reads the arguments left to right. Only what a rejected command line is matters
// here, not how it is worded, so an error is any text.
inline ParsedCommandLine referenceParse(const std::vector<std::string>& args) {
    using Request = ParsedCommandLine::Request;
    ParsedCommandLine parsed;
    const auto fail = [&parsed] {
        parsed = {};
        parsed.request = Request::Error;
        parsed.error = "rejected";
        return parsed;
    };
    const auto ends = [&parsed] {
        return parsed.request == Request::Help || parsed.request == Request::Version ||
               parsed.request == Request::ListCodePages;
    };
    std::size_t i = 0;
    // Applies an option, with the value that its argument holds (`held`) or else the
    // next argument when it takes one; false where the command line fails.
    const auto take = [&](const ReferenceOption& option, std::optional<std::string> held) {
        std::string value;
        if (option.takesValue) {
            if (held)
                value = *held;
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return false;
        }
        return referenceApply(option.name, value, parsed);
    };
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.rfind("--", 0) == 0) {
            const std::size_t equals = arg.find('=');
            const bool hasValue = equals != std::string::npos;
            const ReferenceOption* option =
                referenceLongOption(arg.substr(2, hasValue ? equals - 2 : std::string::npos));
            if (option == nullptr || (hasValue && !option->takesValue) ||
                !take(*option, hasValue ? std::optional(arg.substr(equals + 1)) : std::nullopt))
                return fail();
            if (ends())
                return parsed;
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            // A cluster of short options; one that takes a value takes the rest of the
            // argument, or the next argument when nothing is left.
            for (std::size_t k = 1; k < arg.size(); ++k) {
                const ReferenceOption* option = referenceShortOption(arg[k]);
                const bool rest = k + 1 < arg.size();
                if (option == nullptr ||
                    !take(*option, rest ? std::optional(arg.substr(k + 1)) : std::nullopt))
                    return fail();
                if (ends())
                    return parsed;
                if (option->takesValue)
                    break;
            }
            continue;
        }
        parsed.options.files.push_back(arg);
    }
    for (; i < args.size(); ++i)
        parsed.options.files.push_back(args[i]);
    RecodeOptions& o = parsed.options;
    if (o.toUtf8 && o.toCodePage)
        return fail();
    // Under --to-utf8 the texts that become entries were typed as UTF-8.
    if (o.toUtf8) {
        for (TableAction& action : o.tableActions) {
            if (auto* substitute = std::get_if<SubstituteAction>(&action))
                substitute->text = utf8ToCp1251(substitute->text);
            if (auto* set = std::get_if<SetEntryAction>(&action))
                set->text = utf8ToCp1251(set->text);
        }
    }
    return parsed;
}

} // namespace vexlora::fuzz
