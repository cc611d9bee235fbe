#include "core/table/translit.hpp"

#include <algorithm>
#include <array>

namespace vexlora {
namespace {

// The small letters а..я (Windows-1251 E0..FF), then ё (B8).
using LetterTexts = std::array<std::string_view, 33>;

struct Scheme {
    std::string_view name;
    LetterTexts letters;
};

// Each needs no context: every letter is written the same wherever it stands,
// which is what a byte table can do.
constexpr std::array<Scheme, 5> kSchemes = {{
    // ICAO Doc 9303, the machine-readable passports (Russian ones since 2013).
    {"icao",
     {"a", "b", "v", "g", "d",  "e",  "zh", "z",  "i",    "i",  "k", "l", "m", "n",  "o",  "p", "r",
      "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "ie", "y", "",  "e", "iu", "ia", "e"}},
    // ALA-LC romanization as libraries use it, with " and ' for the hard and soft signs
    // and no diacritics.
    {"ala-lc",
     {"a", "b", "v", "g", "d",  "e",  "zh", "z",  "i",    "i",  "k", "l", "m", "n",  "o",  "p", "r",
      "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "\"", "y", "'", "e", "iu", "ia", "e"}},
    // GOST R 52535.1-2006, the passports before ICAO's 2013 revision: Ц tc, Ъ dropped.
    {"gost-52535",
     {"a", "b", "v", "g", "d",  "e",  "zh", "z",  "i",    "i", "k", "l", "m", "n",  "o",  "p", "r",
      "s", "t", "u", "f", "kh", "tc", "ch", "sh", "shch", "",  "y", "",  "e", "iu", "ia", "e"}},
    // GOST R 7.0.34-2014, the simplified transliteration of Russian bibliographic records.
    {"gost-7034",
     {"a", "b", "v", "g", "d", "e", "zh", "z",  "i",   "j",  "k", "l", "m", "n",  "o",  "p", "r",
      "s", "t", "u", "f", "x", "c", "ch", "sh", "shh", "''", "y", "'", "e", "yu", "ya", "yo"}},
    // GOST 16876-71 in its variant without diacritics.
    {"gost-16876",
     {"a", "b", "v", "g", "d",  "e", "zh", "z",  "i",   "jj", "k", "l", "m",  "n",  "o",  "p", "r",
      "s", "t", "u", "f", "kh", "c", "ch", "sh", "shh", "\"", "y", "'", "eh", "ju", "ja", "jo"}},
}};

} // namespace

std::vector<std::string_view> transliterationNames() {
    std::vector<std::string_view> names;
    for (const Scheme& scheme : kSchemes)
        names.push_back(scheme.name);
    return names;
}

std::optional<SubstitutionTable> transliterationTable(std::string_view name) {
    const auto scheme = std::find_if(kSchemes.begin(), kSchemes.end(),
                                     [&](const Scheme& s) { return s.name == name; });
    if (scheme == kSchemes.end())
        return std::nullopt;
    SubstitutionTable table = identityTable();
    const auto write = [&](unsigned char small, std::string_view latin) {
        setEntry(table, small, latin);
        std::string capital(latin);
        if (!capital.empty() && capital[0] >= 'a' && capital[0] <= 'z')
            capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
        setEntry(table, toUpperAnsi(small), capital);
    };
    for (int i = 0; i < 32; ++i)
        write(static_cast<unsigned char>(0xE0 + i), scheme->letters[static_cast<std::size_t>(i)]);
    write(0xB8, scheme->letters[32]);
    return table;
}

} // namespace vexlora
