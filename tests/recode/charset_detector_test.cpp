// The charset detector in our names, against text iconv writes in each page it knows.

#include "charset_detector.hpp"
#include "support/iconv_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace vexlora;
using vexlora::test::encoded;

// The guess asks the detector only about ties with the charsets it lists: each page it
// names must be listed, in the spelling its pick comes in, or a tie with that page would
// never be settled.
TEST(CharsetDetector, ListsEveryCharsetItNamesAsItNamesThem) {
    const std::string text = "Широкая электрификация южных губерний даст мощный толчок подъему "
                             "сельского хозяйства. Съешь же ещё этих мягких французских булок.";
    const auto& names = detectableCharsets();
    for (const auto& [iconvName, ours] :
         {std::pair{"KOI8-R", "KOI8-R"}, std::pair{"CP866", "CP866"},
          std::pair{"ISO-8859-5", "ISO-8859-5"}, std::pair{"MACCYRILLIC", "MacCyrillic"},
          std::pair{"WINDOWS-1251", "WINDOWS-1251"}, std::pair{"UTF-8", "UTF-8"}}) {
        SCOPED_TRACE(iconvName);
        EXPECT_EQ(detectedCharset(encoded(text, iconvName)), ours);
        EXPECT_NE(std::find(names.begin(), names.end(), ours), names.end());
    }
    EXPECT_EQ(names.size(), 6U);
    EXPECT_EQ(std::find(names.begin(), names.end(), "KOI8-U"), names.end());
}
