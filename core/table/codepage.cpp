#include "core/table/codepage.hpp"

#include <algorithm>
#include <iconv.h>

namespace vexlora {
namespace {

struct CodePage {
    std::string_view name;
    // The name the C library's converter knows it by.
    const char* converter;
    std::string_view alias;
    // Cyrillic: one of the pages a text can be re-read from, not only shown as.
    bool cyrillic;
};

constexpr std::array<CodePage, 8> kCodePages = {{
    {"KOI8-R", "KOI8-R", "", true},
    {"KOI8-U", "KOI8-U", "", true},
    {"CP866", "CP866", "IBM866", true},
    {"ISO-8859-5", "ISO-8859-5", "", true},
    {"MacCyrillic", "MACCYRILLIC", "x-mac-cyrillic", true},
    {"CP855", "CP855", "IBM855", true},
    {"WINDOWS-1251", "WINDOWS-1251", "CP1251", true},
    {"WINDOWS-1252", "WINDOWS-1252", "CP1252", false},
}};

// A character a later version of a page gives a byte, beside the one the C library's
// converter gives it: Mac OS 9 put the euro sign where MacCyrillic had the currency sign.
struct LaterCharacter {
    std::string_view page;
    unsigned char byte;
    char32_t character;
};
constexpr std::array<LaterCharacter, 1> kLaterCharacters = {{{"MacCyrillic", 0xFF, U'\u20AC'}}};

[[nodiscard]] bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

[[nodiscard]] const CodePage* findCodePage(std::string_view name, bool cyrillicOnly) {
    const auto page = std::find_if(kCodePages.begin(), kCodePages.end(), [&](const CodePage& p) {
        return (p.cyrillic || !cyrillicOnly) &&
               (sameNameIgnoringCase(name, p.name) ||
                (!p.alias.empty() && sameNameIgnoringCase(name, p.alias)));
    });
    return page == kCodePages.end() ? nullptr : &*page;
}

// The characters of a page as the C library's converter reads its bytes one by one.
[[nodiscard]] std::optional<PageCharacters> convertedCharacters(const char* converter) {
    const iconv_t cd = ::iconv_open("UTF-32LE", converter);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    PageCharacters characters{};
    for (int b = 0; b < 256; ++b) {
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        char* inPtr = &in;
        std::size_t inLeft = 1;
        std::array<unsigned char, 16> unit{};
        char* outPtr = reinterpret_cast<char*>(unit.data());
        std::size_t outLeft = unit.size();
        const std::size_t converted = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // One character, or none for a byte the page leaves undefined.
        characters[b] =
            converted == static_cast<std::size_t>(-1) || inLeft != 0 || unit.size() - outLeft != 4
                ? static_cast<char32_t>(b)
                : unit[0] | unit[1] << 8 | unit[2] << 16 | static_cast<char32_t>(unit[3]) << 24;
    }
    ::iconv_close(cd);
    return characters;
}

[[nodiscard]] std::vector<std::string_view> pageNames(bool cyrillicOnly) {
    std::vector<std::string_view> names;
    for (const CodePage& page : kCodePages) {
        if (page.cyrillic || !cyrillicOnly)
            names.push_back(page.name);
    }
    return names;
}

} // namespace

std::vector<std::string_view> supportedCodePageNames() {
    return pageNames(true);
}

std::vector<std::string_view> shownAsPageNames() {
    return pageNames(false);
}

std::string_view codePageAlias(std::string_view name) {
    const CodePage* page = findCodePage(name, false);
    return page == nullptr ? std::string_view() : page->alias;
}

std::optional<std::string_view> canonicalCodePageName(std::string_view name) {
    const CodePage* page = findCodePage(name, true);
    if (page == nullptr)
        return std::nullopt;
    return page->name;
}

std::optional<std::string_view> canonicalShownAsName(std::string_view name) {
    const CodePage* page = findCodePage(name, false);
    if (page == nullptr)
        return std::nullopt;
    return page->name;
}

std::optional<PageCharacters> pageCharacters(std::string_view name) {
    const CodePage* page = findCodePage(name, false);
    if (page == nullptr)
        return std::nullopt;
    // Converted once: the guess asks for every page over and over.
    static const auto all = [] {
        std::array<std::optional<PageCharacters>, kCodePages.size()> converted;
        for (std::size_t i = 0; i < kCodePages.size(); ++i)
            converted[i] = convertedCharacters(kCodePages[i].converter);
        return converted;
    }();
    return all[static_cast<std::size_t>(page - kCodePages.data())];
}

std::optional<SubstitutionTable> codePageTable(std::string_view name) {
    if (findCodePage(name, true) == nullptr)
        return std::nullopt;
    const auto characters = pageCharacters(name);
    if (!characters)
        return std::nullopt;
    SubstitutionTable table;
    setEntry(table, 0, "{0}");
    for (int b = 1; b < 256; ++b) {
        const int ansi = unicodeToCp1251((*characters)[b]);
        setEntry(table, static_cast<unsigned char>(b),
                 std::string(1, ansi < 0 ? '?' : static_cast<char>(ansi)));
    }
    return table;
}

std::optional<SubstitutionTable> reverseCodePageTable(std::string_view name) {
    auto forward = codePageTable(name);
    if (!forward)
        return std::nullopt;
    SubstitutionTable table = identityTable();
    for (int b = 1; b < 256; ++b) {
        const auto saved = static_cast<unsigned char>(forward->entries[b][0]);
        if (saved != '?')
            setEntry(table, saved, std::string(1, static_cast<char>(b)));
    }
    // What a later version showed goes back too, where it is no other byte's character.
    for (const LaterCharacter& later : kLaterCharacters) {
        const int saved = unicodeToCp1251(later.character);
        if (sameNameIgnoringCase(*canonicalCodePageName(name), later.page) && saved >= 0 &&
            table.entries[saved] == std::string(1, static_cast<char>(saved)))
            setEntry(table, static_cast<unsigned char>(saved),
                     std::string(1, static_cast<char>(later.byte)));
    }
    return table;
}

std::optional<PageEncoder> pageEncoder(std::string_view name) {
    const auto characters = pageCharacters(name);
    if (!characters)
        return std::nullopt;
    PageEncoder encoder(*characters, *canonicalShownAsName(name) == "WINDOWS-1252");
    // A byte the page leaves undefined stands for the C1 control of its value; a viewer
    // that showed it as U+FFFD instead lost it, unless the page has no other such byte.
    std::vector<unsigned char> undefined;
    for (int b = 0x80; b < 0xA0; ++b) {
        if ((*characters)[b] == static_cast<char32_t>(b))
            undefined.push_back(static_cast<unsigned char>(b));
    }
    if (undefined.size() == 1)
        encoder.add(U'\uFFFD', undefined[0]);
    for (const LaterCharacter& later : kLaterCharacters) {
        if (sameNameIgnoringCase(*canonicalShownAsName(name), later.page))
            encoder.add(later.character, later.byte);
    }
    return encoder;
}

} // namespace vexlora
