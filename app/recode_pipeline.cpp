#include "recode_pipeline.hpp"

#include <algorithm>

namespace vexlora {
namespace {

[[nodiscard]] std::size_t longestEntry(const SubstitutionTable& table) {
    std::size_t longest = 0;
    for (const TableEntry& entry : table.entries)
        longest = std::max(longest, entry.size());
    return longest;
}

} // namespace

RecodePipeline::RecodePipeline(SubstitutionTable table, const TextOptions& options,
                               std::size_t decodedBudget)
    : // Input bytes per decoding step, so that a step never decodes to more than the budget.
      bytesPerStep_(
          std::max<std::size_t>(1, decodedBudget / std::max<std::size_t>(1, longestEntry(table)))),
      decoder_(table), utf8Output_(options.toUtf8) {
    if (options.fromUtf8)
        utf8Input_.emplace();
    if (options.caps)
        capitaliser_.emplace(*options.caps);
    if (options.width > 0)
        wrapper_.emplace(options.width);
}

void RecodePipeline::feed(std::string_view input, const OutputSink& sink) {
    if (!utf8Input_) {
        recodeAnsi(input, sink);
        return;
    }
    ansi_.clear();
    utf8Input_->feed(input, ansi_);
    recodeAnsi(ansi_, sink);
}

void RecodePipeline::finish(const OutputSink& sink) {
    if (utf8Input_) {
        ansi_.clear();
        utf8Input_->finish(ansi_);
        recodeAnsi(ansi_, sink);
    }
    if (wrapper_) {
        decoded_.clear();
        wrapper_->finish(decoded_);
        emit(decoded_, sink);
    }
}

void RecodePipeline::recodeAnsi(std::string_view ansi, const OutputSink& sink) {
    while (!ansi.empty()) {
        const std::string_view step = ansi.substr(0, bytesPerStep_);
        ansi.remove_prefix(step.size());
        decoded_.clear();
        decoder_.append(step, decoded_);
        if (capitaliser_)
            capitaliser_->repairInPlace(decoded_);
        if (wrapper_)
            wrapper_->wrapInPlace(decoded_);
        emit(decoded_, sink);
    }
}

void RecodePipeline::emit(std::string_view text, const OutputSink& sink) {
    if (text.empty())
        return;
    if (!utf8Output_) {
        sink(text);
        return;
    }
    utf8_.clear();
    appendCp1251AsUtf8(text, utf8_);
    sink(utf8_);
}

} // namespace vexlora
