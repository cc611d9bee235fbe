#include "core/decode/decode.hpp"

#include "core/decode/decode_paths.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace vexlora {

namespace {

using decode_paths::kPiece;
using decode_paths::piece;

// Lines up to this width are copied as one fixed block each, so narrow widths cost no call
// per line; wider ones are appended as they are, which spares the zero fill of a resize.
constexpr std::size_t kShortLine = 16;
// Lines narrower than this are moved where they stand in blocks of kShortLine bytes, which
// measured faster than a call per line.
constexpr std::size_t kBlockedLine = 256;

// Appends text cut at `width` (up to kShortLine), the current line already holding
// `column` bytes.
void appendShortLines(std::string_view text, std::size_t width, std::size_t& column,
                      AnsiText& out) {
    const std::size_t at = out.size();
    const std::size_t grown = text.size() + 2 * ((column + text.size()) / width);
    out.resize(at + grown + kShortLine);
    char* dst = out.data() + at;
    const char* src = text.data();
    std::size_t left = text.size();
    const auto endLine = [&](std::size_t take) {
        dst[take] = '\r';
        dst[take + 1] = '\n';
        dst += take + 2;
        src += take;
        left -= take;
    };
    if (column > 0 && left >= width - column) {
        const std::size_t take = width - column;
        std::memcpy(dst, src, take);
        endLine(take);
        column = 0;
    }
    for (; left >= kShortLine; endLine(width))
        std::memcpy(dst, src, kShortLine);
    for (; left >= width; endLine(width))
        std::memcpy(dst, src, width);
    if (left > 0)
        std::memcpy(dst, src, left);
    column += left;
    out.resize(at + grown);
}

// Moves `length` bytes (at least kShortLine) `by` bytes up where they stand, in blocks from the
// end down: each block is read before any store that could reach it, the first one before all.
void moveUpInBlocks(char* at, std::size_t length, std::size_t by) {
    char first[kShortLine];
    std::memcpy(first, at, kShortLine);
    for (std::size_t k = length - kShortLine; k > 0; k = k > kShortLine ? k - kShortLine : 0) {
        char block[kShortLine];
        std::memcpy(block, at + k, kShortLine);
        std::memcpy(at + k + by, block, kShortLine);
    }
    std::memcpy(at + by, first, kShortLine);
}

void appendLongLines(std::string_view text, std::size_t width, std::size_t& column, AnsiText& out) {
    while (!text.empty()) {
        const std::size_t take = std::min(width - column, text.size());
        out.append(text.data(), take);
        text.remove_prefix(take);
        column += take;
        if (column == width) {
            out.append("\r\n", 2);
            column = 0;
        }
    }
}

template <typename Text>
void appendDecoded(const decode_paths::DecodePlan& plan,
                   std::initializer_list<std::string_view> inputs, Text& out) {
    decode_paths::appendDecodedInParts(plan, inputs, decode_paths::partsWorthDecoding(inputs), out);
}

template <typename Text>
void decodeAll(const SubstitutionTable& table, std::initializer_list<std::string_view> inputs,
               Text& out) {
    appendDecoded(decode_paths::DecodePlan(table), inputs, out);
}

} // namespace

void decodeAppend(const SubstitutionTable& table, std::string_view input, AnsiText& out) {
    decodeAll(table, {input}, out);
}

// The table is kept with its plan, which refers to it for the long entries.
struct TableDecoder::Prepared {
    explicit Prepared(const SubstitutionTable& source) : table(source), plan(table) {}
    const SubstitutionTable table;
    const decode_paths::DecodePlan plan;
};

TableDecoder::TableDecoder(const SubstitutionTable& table)
    : prepared_(std::make_unique<const Prepared>(table)) {}
TableDecoder::TableDecoder(TableDecoder&&) noexcept = default;
TableDecoder& TableDecoder::operator=(TableDecoder&&) noexcept = default;
TableDecoder::~TableDecoder() = default;

void TableDecoder::append(std::string_view input, AnsiText& out) const {
    appendDecoded(prepared_->plan, {input}, out);
}

AnsiText decodeText(const SubstitutionTable& table, std::string_view input) {
    AnsiText out;
    decodeAll(table, {input}, out);
    return out;
}

void decodeText(const SubstitutionTable& table, std::string_view front, std::string_view back,
                TextMemory& out) {
    out.clear();
    decodeAll(table, {front, back}, out);
}

LineWrapper::LineWrapper(std::int32_t width)
    : width_(width < 1 ? 1 : static_cast<std::size_t>(width)) {}

void LineWrapper::feed(std::string_view text, AnsiText& out) {
    // Lines cannot outnumber the bytes, so this bound never depends on the width alone.
    const std::size_t breaks = (column_ + text.size()) / width_;
    out.reserve(out.size() + text.size() + 2 * breaks + kShortLine + 2);
    if (width_ > kShortLine) {
        appendLongLines(text, width_, column_, out);
        return;
    }
    for (std::size_t p = 0; p * kPiece < text.size(); ++p)
        appendShortLines(piece(text, p), width_, column_, out);
}

void LineWrapper::wrapInPlace(AnsiText& text) {
    if (width_ < kShortLine) {
        // Moving narrow lines where they stand would cost a call per line: they are cut into
        // a buffer of the wrapper's own, which then takes the text's place.
        cut_.clear();
        feed(text, cut_);
        text.swap(cut_);
        return;
    }
    const std::size_t size = text.size();
    const std::size_t breaks = (column_ + size) / width_;
    if (breaks == 0) {
        column_ += size;
        return;
    }
    text.resize(size + 2 * breaks);
    char* const bytes = text.data();
    const std::size_t firstEnd = width_ - column_;
    const std::size_t lastEnd = firstEnd + (breaks - 1) * width_;
    // From the end down, each line moves up by the breaks before it.
    std::memmove(bytes + lastEnd + 2 * breaks, bytes + lastEnd, size - lastEnd);
    for (std::size_t line = breaks - 1; line > 0; --line) {
        const std::size_t end = firstEnd + line * width_;
        if (width_ < kBlockedLine)
            moveUpInBlocks(bytes + end - width_, width_, 2 * line);
        else
            std::memmove(bytes + end - width_ + 2 * line, bytes + end - width_, width_);
        std::memcpy(bytes + end + 2 * line, "\r\n", 2);
    }
    std::memcpy(bytes + firstEnd, "\r\n", 2);
    column_ = size - lastEnd;
}

void LineWrapper::finish(AnsiText& out) {
    if (column_ > 0)
        out += "\r\n";
    column_ = 0;
}

AnsiText wrapLines(std::string_view text, std::int32_t width) {
    AnsiText out;
    LineWrapper wrapper(width);
    wrapper.feed(text, out);
    wrapper.finish(out);
    return out;
}

} // namespace vexlora
