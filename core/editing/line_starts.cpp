#include "core/editing/line_starts.hpp"

#include "core/decode/parallel.hpp"
#include "core/memory/room.hpp"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexlora {
namespace {

// Ranges from this size on are shared among threads, each taking at least this much.
constexpr std::size_t kBytesPerPart = std::size_t{2} << 20;
constexpr std::size_t kMostParts = 8;

// Of the 16 bytes from a position whose remainder by `period` is `phase`, the bits of
// those that are the CR LF a cutting at that period put there.
[[nodiscard]] unsigned cutMask(std::size_t phase, std::size_t period) {
    // The LF of a pair whose CR ended the block before.
    unsigned mask = phase + 1 == period ? 1u : 0u;
    for (std::size_t i = (2 * period - 2 - phase) % period; i < 16; i += period)
        mask |= (3u << i) & 0xFFFFu;
    return mask;
}

// Calls emit(base + i + 1) for every i in data[0..size) after which a line starts: an
// LF, or a CR not followed by LF. `next` is the byte after the range, -1 at the end.
// With `period` above 0 the CR LF pairs a cutting at that period put on the positions
// base + i are passed over.
template <typename Emit>
void scanStarts(const char* data, std::size_t size, std::size_t base, int next, std::size_t period,
                Emit&& emit) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    std::size_t phase = period == 0 ? 0 : base % period;
    // Each block needs the byte after it, so the last byte stays for the plain loop.
    for (; i + 17 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
        const unsigned cut = period == 0 ? 0u : cutMask(phase, period);
        if (period != 0)
            phase = (phase + 16) % period;
        if (((lfs | crs) & ~cut) == 0)
            continue;
        const unsigned lfAfter = (lfs >> 1) | (data[i + 16] == '\n' ? 0x8000u : 0u);
        for (unsigned ends = (lfs | (crs & ~lfAfter)) & ~cut; ends != 0; ends &= ends - 1)
            emit(base + i + static_cast<std::size_t>(std::countr_zero(ends)) + 1);
    }
#endif
    for (; i < size; ++i) {
        if (period != 0 && (base + i) % period + 2 >= period)
            continue;
        const char c = data[i];
        if (c == '\n') {
            emit(base + i + 1);
        } else if (c == '\r') {
            const int after = i + 1 < size ? static_cast<unsigned char>(data[i + 1]) : next;
            if (after != '\n')
                emit(base + i + 1);
        }
    }
}

// scanStarts over text[from..to), which may span the gap. With `period` above 0, the
// starts a cutting at that period made are left out: those of its CR LF pairs, and
// the one its last pair, ending the text, makes.
template <typename Emit>
void scanContent(const GapBuffer& text, std::size_t from, std::size_t to, std::size_t period,
                 Emit&& emit) {
    const std::size_t split = text.front().size();
    const std::size_t end = text.size();
    const auto nextByte = [&text](std::size_t pos) {
        return pos < text.size() ? static_cast<int>(static_cast<unsigned char>(text[pos])) : -1;
    };
    const auto content = [&](std::size_t pos) {
        if (period == 0 || pos != end)
            emit(pos);
    };
    if (from < split) {
        const std::size_t stop = std::min(to, split);
        scanStarts(text.front().data() + from, stop - from, from, nextByte(stop), period, content);
        from = stop;
    }
    if (from < to)
        scanStarts(text.back().data() + (from - split), to - from, from, nextByte(to), period,
                   content);
}

} // namespace

bool startsLine(const GapBuffer& text, std::size_t pos) {
    if (pos == 0 || pos > text.size())
        return false;
    const char before = text[pos - 1];
    return before == '\n' || (before == '\r' && (pos == text.size() || text[pos] != '\n'));
}

void appendLineStarts(const GapBuffer& text, std::size_t from, std::size_t to, std::size_t period,
                      std::vector<std::uint32_t>& starts) {
    // Part k searches from edge(k) to edge(k + 1); each is counted first, so that
    // the index takes exactly its size and every part then fills its own place. The
    // work is handed to the threads through one pointer, which the function holding
    // it keeps without memory of its own.
    struct Search {
        const GapBuffer& text;
        std::size_t from;
        std::size_t to;
        std::size_t period;
        std::size_t parts;
        std::array<std::size_t, kMostParts + 1> counts{};
        std::uint32_t* out = nullptr;
        [[nodiscard]] std::size_t edge(std::size_t part) const {
            return from + (to - from) * part / parts;
        }
    } search{text, from, to, period, partsWorthRunning(to - from, kBytesPerPart, kMostParts)};
    runInParts(search.parts, [s = &search](std::size_t part) {
        std::size_t count = 0;
        scanContent(s->text, s->edge(part), s->edge(part + 1), s->period,
                    [&count](std::size_t) { ++count; });
        s->counts[part + 1] = count;
    });
    for (std::size_t part = 0; part < search.parts; ++part)
        search.counts[part + 1] += search.counts[part];
    const std::size_t kept = starts.size();
    const std::size_t found = search.counts[search.parts];
    if (starts.capacity() < kept + found) {
        // Grown by half at least, so that an index growing a line at a time seldom moves.
        starts.reserve(std::max(kept + found, starts.capacity() + starts.capacity() / 2));
        mapAhead(reinterpret_cast<char*>(starts.data() + kept), found * sizeof(std::uint32_t));
    }
    starts.resize(kept + found);
    search.out = starts.data() + kept;
    runInParts(search.parts, [s = &search](std::size_t part) {
        std::uint32_t* at = s->out + s->counts[part];
        scanContent(s->text, s->edge(part), s->edge(part + 1), s->period,
                    [&at](std::size_t pos) { *at++ = static_cast<std::uint32_t>(pos); });
    });
}

} // namespace vexlora
