#pragma once
// The text a garbling's repair gives back, its stages applied one after the other as the
// recoder applies them.

#include "core/ansi/ansi.hpp"
#include "core/decode/decode.hpp"
#include "core/guess/garbling.hpp"
#include "core/table/codepage.hpp"

#include <string>

namespace vexlora::test {

inline std::string repaired(const std::string& bytes, const Garbling& garbling) {
    std::string text = bytes;
    for (auto page = garbling.utf8ShownAs.rbegin(); page != garbling.utf8ShownAs.rend(); ++page) {
        std::string read;
        appendUtf8AsPage(text, true, *pageEncoder(*page), read);
        text = read;
    }
    if (garbling.utf8)
        text = utf8ToCp1251(text);
    return decodeText(*repairTable(garbling), text);
}

} // namespace vexlora::test
