#pragma once
// The recoder's text path over input that arrives in pieces: UTF-8 in, decode,
// capitalise, wrap, UTF-8 or a code page out. Every stage carries its state from one
// piece to the next, so the result does not depend on where the input is cut.

#include "core/ansi/page_encoder.hpp"
#include "core/ansi/utf8_stream.hpp"
#include "core/decode/decode.hpp"
#include "core/tools/tools.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace vexlora {

// A UTF-8 reading of the input: into the bytes of a page, or into Windows-1251 for none.
using Utf8Stage = std::optional<PageEncoder>;

struct TextOptions {
    std::optional<CapsMode> caps;
    std::int32_t width = 0; // 0: no cutting
    bool toUtf8 = false;
    // UTF-8 readings of the input, in the order they apply; the table reads what the last
    // gives (Windows-1251 for --from-utf8, the last of them).
    std::vector<Utf8Stage> utf8Stages{};
    // The page the output is written in instead of Windows-1251 (not with toUtf8).
    std::optional<PageCharacters> toCodePage{};
    // The page the table is the set of: what Windows-1251 lacks of it ("?" in the table)
    // reaches UTF-8 or another page's output as the page's own character.
    std::optional<PageCharacters> tablePage{};
    // A character with no place in the output is an error, not a "?".
    bool strict = false;
};

using OutputSink = std::function<void(std::string_view)>;

// Thrown by a strict pipeline at the first character with no place in the output.
struct LostCharacter {};

class RecodePipeline {
  public:
    // The most bytes one decoding step produces, unless a single entry is longer.
    static constexpr std::size_t kDefaultDecodedBudget = std::size_t{1} << 20;

    RecodePipeline(SubstitutionTable table, const TextOptions& options,
                   std::size_t decodedBudget = kDefaultDecodedBudget);
    // The decoders hold pointers into the pipeline.
    RecodePipeline(const RecodePipeline&) = delete;
    RecodePipeline& operator=(const RecodePipeline&) = delete;

    // Hands the output for this piece to sink, in pieces bounded by the budget.
    void feed(std::string_view input, const OutputSink& sink);
    // Ends the input: flushes an unfinished UTF-8 character and the last line.
    void finish(const OutputSink& sink);
    // How many characters had no place on the way and became "?".
    [[nodiscard]] std::size_t lost() const;

  private:
    // The table with its placeholders, deciding whether the input's characters are carried.
    [[nodiscard]] SubstitutionTable placed(SubstitutionTable table, const TextOptions& options);
    // Puts the characters the placeholders of `step`, undecoded, stand for in `pending_`.
    void notePlaceholders(std::string_view step);
    void notePlaceholder(unsigned char byte);
    void readInput(std::string_view input, bool final, const OutputSink& sink);
    void recodeAnsi(std::string_view ansi, const OutputSink& sink);
    void emit(std::string_view text, const OutputSink& sink);
    void encodeSlowly(std::string_view text);
    void count(std::size_t before);

    std::size_t bytesPerStep_;
    // For the bytes whose entry stands for a character Windows-1251 lacks, that character;
    // the decoded text holds 0x98 for it, and `pending_` the characters in their order.
    // Set while the decoder is made, so declared before it.
    std::array<char32_t, 256> placeholder_{};
    bool anyPlaceholder_ = false;
    // Whether what the UTF-8 input holds that Windows-1251 lacks reaches the output: the
    // last reading of the input puts 0x98 for it and the character in `carried_`, which
    // takes a table that decodes 0x98, and only 0x98, to the placeholder.
    bool carrying_ = false;
    // No byte but 0x98 itself is a placeholder, so the bytes are found by memchr.
    bool placeholderOnlyOn0x98_ = false;
    TableDecoder decoder_;
    std::deque<char32_t> carried_;
    std::vector<PageEncoder> stageEncoders_;
    // The UTF-8 readings of the input, in the order they apply.
    std::vector<Utf8Decoder> utf8Input_;
    std::optional<Capitaliser> capitaliser_;
    std::optional<LineWrapper> wrapper_;
    bool utf8Output_;
    std::optional<PageEncoder> pageOutput_;
    bool strict_;
    std::deque<char32_t> pending_;
    std::size_t lostOutput_ = 0;
    // Reused from step to step so that streaming allocates once.
    std::vector<std::string> stageText_;
    AnsiText decoded_;
    std::string encoded_;
};

} // namespace vexlora
