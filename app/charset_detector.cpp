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

std::string_view detectedCharset(std::string_view bytes) {
    // The detector's names that are neither our names nor their aliases.
    constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kOtherNames = {{
        {"MAC-CYRILLIC", "MacCyrillic"},
    }};
    const std::string charset = detectorCharset(bytes);
    if (charset == "UTF-8")
        return "UTF-8";
    for (const auto& [theirs, ours] : kOtherNames) {
        if (charset == theirs)
            return ours;
    }
    return canonicalCodePageName(charset).value_or(std::string_view());
}

} // namespace vexlora
