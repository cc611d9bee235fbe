#include "core/table/codepage.hpp"

#include <algorithm>
#include <array>
#include <iconv.h>

namespace vexlora {
namespace {

struct CodePage {
    std::string_view name;
    // The name the C library's converter knows it by.
    const char* converter;
    std::string_view alias;
};

constexpr std::array<CodePage, 7> kCodePages = {{
    {"KOI8-R", "KOI8-R", ""},
    {"KOI8-U", "KOI8-U", ""},
    {"CP866", "CP866", "IBM866"},
    {"ISO-8859-5", "ISO-8859-5", ""},
    {"MacCyrillic", "MACCYRILLIC", "x-mac-cyrillic"},
    {"CP855", "CP855", "IBM855"},
    {"WINDOWS-1251", "WINDOWS-1251", "CP1251"},
}};

[[nodiscard]] bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

[[nodiscard]] const CodePage* findCodePage(std::string_view name) {
    const auto page = std::find_if(kCodePages.begin(), kCodePages.end(), [&](const CodePage& p) {
        return sameNameIgnoringCase(name, p.name) ||
               (!p.alias.empty() && sameNameIgnoringCase(name, p.alias));
    });
    return page == kCodePages.end() ? nullptr : &*page;
}

class Converter {
  public:
    explicit Converter(const char* from) : cd_(::iconv_open("UTF-32LE", from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (valid())
            ::iconv_close(cd_);
    }
    [[nodiscard]] bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The Windows-1251 text of one byte of the source code page. A byte the code
    // page leaves undefined stands for no character and keeps itself, as 0x98
    // does in Windows-1251.
    [[nodiscard]] AnsiText entryFor(unsigned char byte) {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(byte);
        char* inPtr = &in;
        std::size_t inLeft = 1;
        std::array<char, 64> units{};
        char* outPtr = units.data();
        std::size_t outLeft = units.size();
        const std::size_t converted = ::iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        if (converted == static_cast<std::size_t>(-1) || inLeft != 0)
            return AnsiText(1, static_cast<char>(byte));
        ::iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);

        AnsiText entry;
        const auto* u = reinterpret_cast<const unsigned char*>(units.data());
        const std::size_t length = units.size() - outLeft;
        for (std::size_t i = 0; i + 4 <= length; i += 4) {
            const char32_t codePoint =
                u[i] | u[i + 1] << 8 | u[i + 2] << 16 | static_cast<char32_t>(u[i + 3]) << 24;
            const int ansi = unicodeToCp1251(codePoint);
            entry += ansi < 0 ? '?' : static_cast<char>(ansi);
        }
        return entry;
    }

  private:
    iconv_t cd_;
};

} // namespace

std::vector<std::string_view> supportedCodePageNames() {
    std::vector<std::string_view> names;
    for (const CodePage& page : kCodePages)
        names.push_back(page.name);
    return names;
}

std::string_view codePageAlias(std::string_view name) {
    const CodePage* page = findCodePage(name);
    return page == nullptr ? std::string_view() : page->alias;
}

std::optional<std::string_view> canonicalCodePageName(std::string_view name) {
    const CodePage* page = findCodePage(name);
    if (page == nullptr)
        return std::nullopt;
    return page->name;
}

std::optional<SubstitutionTable> codePageTable(std::string_view name) {
    const CodePage* page = findCodePage(name);
    if (page == nullptr)
        return std::nullopt;
    Converter converter(page->converter);
    if (!converter.valid())
        return std::nullopt;

    SubstitutionTable table;
    setEntry(table, 0, "{0}");
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        setEntry(table, byte, converter.entryFor(byte));
    }
    return table;
}

} // namespace vexlora
