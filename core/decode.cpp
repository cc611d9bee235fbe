/*
 * Decodes bytes through a substitution table and breaks text into CR LF lines of fixed width. Both
 * jobs work out the final size first, enlarge the output once with some slack, write through a raw
 * pointer and trim the slack. LineWrapper keeps its column between feed calls, so finish must come
 * last.
 */
#include "decode.hpp"

#include "decode_paths.hpp"

#include <algorithm>
#include <cstring>

namespace vexlora {

void decodeAppend(const SubstitutionTable& table, std::string_view input, AnsiText& out) {
    using namespace decode_paths;
    const DecodePlan plan(table);
    const Kernel& kernel = bestKernel();
    const std::size_t total = kernel.decodedSize(plan, input);
    const std::size_t at = out.size();
    // The extra kSlotSize bytes exist only while decodeInto runs; the last resize drops them,
    // leaving exactly total new bytes.
    out.resize(at + total + kSlotSize);
    kernel.decodeInto(plan, input, out.data() + at);
    out.resize(at + total);
}

AnsiText decodeText(const SubstitutionTable& table, std::string_view input) {
    AnsiText out;
    decodeAppend(table, input, out);
    return out;
}

namespace {

// Short lines are copied as one fixed block, so narrow widths cost no call per line.
constexpr std::size_t kShortLine = 16;

} // namespace

LineWrapper::LineWrapper(std::int32_t width)
    : width_(width < 1 ? 1 : static_cast<std::size_t>(width)) {}

void LineWrapper::feed(std::string_view text, AnsiText& out) {
    // Lines cannot outnumber the bytes, so this bound never depends on the width alone.
    const std::size_t breaks = (column_ + text.size()) / width_;
    const std::size_t at = out.size();
    // Exact, not an estimate: at width 4 and column 3, 6 bytes give (3 + 6) / 4 = 2 breaks, so 10
    // bytes.
    const std::size_t grown = text.size() + 2 * breaks;
    out.resize(at + grown + kShortLine);
    char* dst = out.data() + at;
    const char* src = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const std::size_t take = std::min(width_ - column_, left);
        // Needs 16 readable source bytes; surplus bytes written past take are overwritten later or
        // trimmed.
        if (take <= kShortLine && left >= kShortLine)
            std::memcpy(dst, src, kShortLine);
        else
            std::memcpy(dst, src, take);
        dst += take;
        src += take;
        left -= take;
        column_ += take;
        // Breaking at once keeps column_ below width_, so take is never 0.
        if (column_ == width_) {
            dst[0] = '\r';
            dst[1] = '\n';
            dst += 2;
            column_ = 0;
        }
    }
    out.resize(at + grown);
}

void LineWrapper::finish(AnsiText& out) {
    // A full last line already has its break.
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
