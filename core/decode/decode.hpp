#pragma once
// Decoding a text through the substitution table, and cutting it into lines.

#include "core/memory/text_memory.hpp"
#include "core/table/table.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vexlora {

// The concatenation of the entries of all bytes of input.
[[nodiscard]] AnsiText decodeText(const SubstitutionTable& table, std::string_view input);

// decodeText of a text kept in two pieces, as a pane keeps it around its gap, into `out`,
// whose block is used again where it has room: a refresh then touches no fresh memory. The
// threads that decode a large text write it where it stays, each byte once, where a string
// would be filled with zeros first.
void decodeText(const SubstitutionTable& table, std::string_view front, std::string_view back,
                TextMemory& out);

// Appends the decoded input to out; the output is sized once, from the entries' lengths.
void decodeAppend(const SubstitutionTable& table, std::string_view input, AnsiText& out);

// decodeAppend with the table laid out for the decoding kernels once, for a stream of
// many pieces (decodeAppend lays it out on every call).
class TableDecoder {
  public:
    explicit TableDecoder(const SubstitutionTable& table);
    TableDecoder(TableDecoder&&) noexcept;
    TableDecoder& operator=(TableDecoder&&) noexcept;
    ~TableDecoder();
    void append(std::string_view input, AnsiText& out) const;

  private:
    struct Prepared;
    std::unique_ptr<const Prepared> prepared_;
};

// Cuts text into pieces of `width` bytes (width >= 1), each followed by CR LF.
// Breaks already in the text are ordinary bytes.
[[nodiscard]] AnsiText wrapLines(std::string_view text, std::int32_t width);

// wrapLines over a text that arrives in pieces: the position in the current
// line carries over from one piece to the next.
class LineWrapper {
  public:
    explicit LineWrapper(std::int32_t width);
    void feed(std::string_view text, AnsiText& out);
    // The same on a text cut where it stands (it grows by the line breaks), which spares
    // the copy.
    void wrapInPlace(AnsiText& text);
    // Ends the last, shorter line.
    void finish(AnsiText& out);

  private:
    std::size_t width_;
    std::size_t column_ = 0;
    // What wrapInPlace cuts narrow lines into before they take the text's place.
    AnsiText cut_;
};

} // namespace vexlora
