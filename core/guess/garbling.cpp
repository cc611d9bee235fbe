/*
 * Turns one Garbling into words, the name of a bundled charset, recoder options or the repair
 * table. Throughout, an empty writtenIn stands for Windows-1251, and both page lists run in the
 * order the mistakes were made. repairText asks bundledCharsetName first and spells out options
 * only when that gives nothing.
 */
#include "core/guess/garbling.hpp"

#include "core/table/codepage.hpp"

namespace vexlora {
namespace {

constexpr std::string_view kWindows1251 = "WINDOWS-1251";

// Changes A to Z alone, whatever the locale: "KOI8-R" gives "koi8-r".
[[nodiscard]] std::string lowerCase(std::string_view name) {
    std::string lower;
    for (const char c : name)
        lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    return lower;
}

} // namespace

std::string describeGarbling(const Garbling& g) {
    const std::string windows1251(kWindows1251);
    std::string origin = g.writtenIn.empty() ? windows1251 : std::string(g.writtenIn);
    std::vector<std::string> steps;
    // Another page's bytes are read as Windows-1251, unless a UTF-8 step shows them first.
    if (!g.writtenIn.empty() && (!g.shownAs.empty() || (!g.utf8 && g.utf8ShownAs.empty())))
        steps.push_back("read as " + windows1251);
    for (const std::string_view page : g.shownAs)
        steps.push_back("shown as " + std::string(page) + ", saved as " + windows1251);
    // With no shownAs and no writtenIn, UTF-8 is the origin rather than a step; if utf8ShownAs is
    // empty too, the check for empty steps below completes it as "UTF-8 read as WINDOWS-1251".
    if (g.utf8 && !g.shownAs.empty())
        steps.push_back("then converted to UTF-8");
    else if (g.utf8 && !g.writtenIn.empty())
        steps.push_back("shown as " + windows1251 + ", saved as UTF-8");
    else if (g.utf8)
        origin = "UTF-8";
    for (const std::string_view page : g.utf8ShownAs)
        steps.push_back("shown as " + std::string(page) + ", saved as UTF-8");
    if (steps.empty() && g.utf8)
        steps.push_back("read as " + windows1251);
    std::string words = origin;
    for (std::size_t i = 0; i < steps.size(); ++i)
        words += (i == 0 ? " " : ", ") + steps[i];
    return words;
}

bool repairIsOneTable(const Garbling& g) {
    return g.utf8ShownAs.empty() && !g.utf8;
}

std::optional<std::string> bundledCharsetName(const Garbling& g) {
    if (!repairIsOneTable(g))
        return std::nullopt;
    if (g.shownAs.empty())
        return lowerCase(g.writtenIn.empty() ? kWindows1251 : g.writtenIn) + ".charset";
    if (g.shownAs.size() == 1 && g.writtenIn.empty())
        return "windows-1251-shown-as-" + lowerCase(g.shownAs[0]) + ".charset";
    // Two shown pages, or one shown page on top of another writtenIn, name no file, so repairText
    // goes on to options such as "--codepage=KOI8-R" followed by a "--shown-as" for each page.
    return std::nullopt;
}

std::string repairText(const Garbling& g) {
    if (auto charset = bundledCharsetName(g))
        return *charset;
    std::string options;
    const auto add = [&options](std::string_view option, std::string_view value) {
        options.append(options.empty() ? "" : " ").append(option);
        if (!value.empty())
            options.append("=").append(value);
    };
    for (const std::string_view page : g.utf8ShownAs)
        add("--shown-as-utf8", page);
    if (g.utf8)
        add("--from-utf8", {});
    if (!g.writtenIn.empty())
        add("--codepage", g.writtenIn);
    for (const std::string_view page : g.shownAs)
        add("--shown-as", page);
    return options;
}

std::optional<SubstitutionTable> repairTable(const Garbling& g) {
    auto table = codePageTable(g.writtenIn.empty() ? kWindows1251 : g.writtenIn);
    if (!table)
        return std::nullopt;
    // Each reverse goes in front of the table built so far, so the page shown last is undone first
    // and writtenIn is read last.
    for (const std::string_view page : g.shownAs) {
        const auto reverse = reverseCodePageTable(page);
        if (!reverse)
            return std::nullopt;
        putInFront(*table, *reverse);
    }
    return table;
}

} // namespace vexlora
