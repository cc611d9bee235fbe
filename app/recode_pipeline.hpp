#pragma once
// The recoder's text path over input that arrives in pieces: UTF-8 in, decode,
// capitalise, wrap, UTF-8 out. Every stage carries its state from one piece to
// the next, so the result does not depend on where the input is cut.

#include "core/decode/decode.hpp"
#include "core/tools/tools.hpp"
#include "core/ansi/utf8_stream.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace vexlora {

struct TextOptions {
    std::optional<CapsMode> caps;
    std::int32_t width = 0; // 0: no cutting
    bool fromUtf8 = false;
    bool toUtf8 = false;
};

using OutputSink = std::function<void(std::string_view)>;

class RecodePipeline {
  public:
    // The most bytes one decoding step produces, unless a single entry is longer.
    static constexpr std::size_t kDefaultDecodedBudget = std::size_t{1} << 20;

    RecodePipeline(SubstitutionTable table, const TextOptions& options,
                   std::size_t decodedBudget = kDefaultDecodedBudget);

    // Hands the output for this piece to sink, in pieces bounded by the budget.
    void feed(std::string_view input, const OutputSink& sink);
    // Ends the input: flushes an unfinished UTF-8 character and the last line.
    void finish(const OutputSink& sink);

  private:
    void recodeAnsi(std::string_view ansi, const OutputSink& sink);
    void emit(std::string_view text, const OutputSink& sink);

    std::size_t bytesPerStep_;
    TableDecoder decoder_;
    std::optional<Utf8Decoder> utf8Input_;
    std::optional<Capitaliser> capitaliser_;
    std::optional<LineWrapper> wrapper_;
    bool utf8Output_;
    // Reused from step to step so that streaming allocates once.
    AnsiText ansi_;
    AnsiText decoded_;
    std::string utf8_;
};

} // namespace vexlora
