#pragma once
// The ".charset" file format: 256 lines "NNN=text", CR LF after each.

#include "core/table/table.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vexlora {

// An entry that a charset file would not give back, so that a table holding it
// is not written: one with CR, LF or NUL, which end a line (but entry 10 of
// exactly LF and entry 13 of exactly CR, written "[10]" and "[13]"), and entry
// 10 of "[10]" or 13 of "[13]", which would read back as LF and CR.
struct UnwritableEntry {
    unsigned char code;
    bool operator==(const UnwritableEntry&) const = default;
};

// The whole table as file contents, or the first entry that the file would not
// give back. Entry 10 of exactly LF is written "[10]", entry 13 of exactly CR
// "[13]", so that neither breaks the line structure.
[[nodiscard]] std::variant<AnsiText, UnwritableEntry> writeCharset(const SubstitutionTable& table);

// A charset file read a piece at a time, as it arrives. Each line is taken as
// it ends and only the last line of each code is kept, so that however long the
// file (a device that never ends, say), it costs no more than the 256 entries it
// gives and the line being read. Lines whose number is outside 0..255 are
// skipped; nothing else is ever rejected.
class CharsetReader {
  public:
    // The size of the file where it is known, so that a huge entry is given its
    // room once instead of growing piece by piece.
    void expect(std::size_t size);
    // Takes the next bytes of the file; a line may run on from piece to piece.
    void feed(std::string_view bytes);
    // The end of the file, which ends a last line that has no break.
    void finish();
    // Sets every entry a line named to the text of its last line.
    void applyTo(SubstitutionTable& table) const;

  private:
    void take(std::string_view line);
    void takeHeldLine();
    void keep(unsigned char code, AnsiText text);

    std::array<std::optional<AnsiText>, 256> texts_;
    AnsiText partial_;         // the start of a line that runs on past a piece
    bool inLine_ = false;      // bytes of a line came after the last break
    bool afterCr_ = false;     // the last piece ended with a CR, whose LF may start the next
    std::size_t fed_ = 0;      // the bytes taken so far
    std::size_t expected_ = 0; // the size of the file, or 0 where it is not known
};

// Applies every line of a charset file to the table, in file order, as a
// CharsetReader given the whole file does.
void readCharset(SubstitutionTable& table, std::string_view contents);

// The name with ".charset" appended unless it already ends with it, in any case.
[[nodiscard]] std::string withCharsetExtension(std::string_view name);

} // namespace vexlora
