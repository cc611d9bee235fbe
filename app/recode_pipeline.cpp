#include "recode_pipeline.hpp"

#include <algorithm>
#include <cstring>

namespace vexlora {
namespace {

// What a code-page set's entry holds for a character Windows-1251 lacks, and what the
// decoded text holds for it on its way to the output: a byte no character of
// Windows-1251 has and no case mapping or line cutting changes.
constexpr char kPlaceholder = '\x98';

[[nodiscard]] std::size_t longestEntry(const SubstitutionTable& table) {
    std::size_t longest = 0;
    for (const TableEntry& entry : table.entries)
        longest = std::max(longest, entry.size());
    return longest;
}

// The table with the placeholder for each character of `page` it lacks.
[[nodiscard]] SubstitutionTable withPlaceholders(SubstitutionTable table,
                                                 const std::optional<PageCharacters>& page,
                                                 std::array<char32_t, 256>& placeholder,
                                                 bool& any) {
    if (!page)
        return table;
    for (int b = 1; b < 256; ++b) {
        const TableEntry& entry = table.entries[b];
        // A page's own U+0098 decodes to the placeholder byte too, and so must be one.
        if ((entry == "?" && b != '?') || entry == std::string_view(&kPlaceholder, 1)) {
            placeholder[b] = (*page)[b];
            any = true;
            setEntry(table, static_cast<unsigned char>(b), std::string_view(&kPlaceholder, 1));
        }
    }
    return table;
}

void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

RecodePipeline::RecodePipeline(SubstitutionTable table, const TextOptions& options,
                               std::size_t decodedBudget)
    : // Input bytes per decoding step, so that a step never decodes to more than the budget.
      bytesPerStep_(
          std::max<std::size_t>(1, decodedBudget / std::max<std::size_t>(1, longestEntry(table)))),
      decoder_(
          withPlaceholders(std::move(table), options.tablePage, placeholder_, anyPlaceholder_)),
      utf8Output_(options.toUtf8), strict_(options.strict) {
    // Kept apart first, so that the decoders' pointers to them stay valid.
    stageEncoders_.reserve(options.utf8Stages.size());
    for (const Utf8Stage& page : options.utf8Stages) {
        if (page)
            stageEncoders_.push_back(*page);
    }
    std::size_t nextEncoder = 0;
    for (const auto& page : options.utf8Stages)
        utf8Input_.emplace_back(page ? &stageEncoders_[nextEncoder++] : nullptr);
    if (options.fromUtf8)
        utf8Input_.emplace_back();
    stageText_.resize(utf8Input_.size());
    if (options.toCodePage)
        pageOutput_.emplace(*options.toCodePage);
    if (options.caps)
        capitaliser_.emplace(*options.caps);
    if (options.width > 0)
        wrapper_.emplace(options.width);
}

std::size_t RecodePipeline::lost() const {
    std::size_t total = lostOutput_;
    for (const Utf8Decoder& decoder : utf8Input_)
        total += decoder.lost();
    return total;
}

void RecodePipeline::count(std::size_t before) {
    if (strict_ && lost() > before)
        throw LostCharacter{};
}

void RecodePipeline::feed(std::string_view input, const OutputSink& sink) {
    readInput(input, false, sink);
}

void RecodePipeline::finish(const OutputSink& sink) {
    readInput({}, true, sink);
    if (wrapper_) {
        decoded_.clear();
        wrapper_->finish(decoded_);
        emit(decoded_, sink);
    }
}

void RecodePipeline::readInput(std::string_view input, bool final, const OutputSink& sink) {
    const std::size_t before = lost();
    for (std::size_t i = 0; i < utf8Input_.size(); ++i) {
        std::string& out = stageText_[i];
        out.clear();
        utf8Input_[i].feed(input, out);
        if (final)
            utf8Input_[i].finish(out);
        input = out;
    }
    count(before);
    recodeAnsi(input, sink);
}

void RecodePipeline::recodeAnsi(std::string_view ansi, const OutputSink& sink) {
    while (!ansi.empty()) {
        const std::string_view step = ansi.substr(0, bytesPerStep_);
        ansi.remove_prefix(step.size());
        if (anyPlaceholder_) {
            for (const char c : step) {
                if (const char32_t lacking = placeholder_[static_cast<unsigned char>(c)])
                    pending_.push_back(lacking);
            }
        }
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
    const bool placeholders =
        anyPlaceholder_ && std::memchr(text.data(), kPlaceholder, text.size()) != nullptr;
    if (!placeholders && !pageOutput_) {
        if (!utf8Output_) {
            sink(text);
            return;
        }
        encoded_.clear();
        appendCp1251AsUtf8(text, encoded_);
        sink(encoded_);
        return;
    }
    const std::size_t before = lost();
    encoded_.clear();
    encodeSlowly(text);
    count(before);
    sink(encoded_);
}

// Character by character: placeholders and another page's bytes.
void RecodePipeline::encodeSlowly(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        char32_t character = kCp1251ToUnicode[byte];
        if (anyPlaceholder_ && c == kPlaceholder && !pending_.empty()) {
            character = pending_.front();
            pending_.pop_front();
        }
        if (utf8Output_) {
            appendUtf8(character, encoded_);
            continue;
        }
        const int out = pageOutput_ ? pageOutput_->byteOf(character) : unicodeToCp1251(character);
        lostOutput_ += out < 0;
        encoded_ += out < 0 ? '?' : static_cast<char>(out);
    }
}

} // namespace vexlora
