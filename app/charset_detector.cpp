#include "charset_detector.hpp"

#include "core/table/codepage.hpp"

#include <array>
#include <memory>
#include <uchardet.h>
#include <utility>

namespace vexlora {

std::string detectorCharset(std::string_view bytes) {
    const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                         uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0)
        return {};
    uchardet_data_end(detector.get());
    return uchardet_get_charset(detector.get());
}

namespace {

// A charset in the detector's name as supportedCodePageNames spells it, or "UTF-8".
std::string_view ourName(std::string_view charset) {
    // The detector's names that are neither our names nor their aliases.
    constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kOtherNames = {{
        {"MAC-CYRILLIC", "MacCyrillic"},
    }};
    if (charset == "UTF-8")
        return "UTF-8";
    for (const auto& [theirs, ours] : kOtherNames) {
        if (charset == theirs)
            return ours;
    }
    return canonicalCodePageName(charset).value_or(std::string_view());
}

} // namespace

std::string_view detectedCharset(std::string_view bytes) {
    return ourName(detectorCharset(bytes));
}

const std::vector<std::string_view>& detectableCharsets() {
    // What the detector tells text in the languages of Windows-1251 Cyrillic apart as; it
    // has no model of KOI8-U or CP855.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> ours;
        for (const std::string_view theirs :
             {"UTF-8", "WINDOWS-1251", "KOI8-R", "IBM866", "ISO-8859-5", "MAC-CYRILLIC"})
            ours.push_back(ourName(theirs));
        return ours;
    }();
    return names;
}

} // namespace vexlora
