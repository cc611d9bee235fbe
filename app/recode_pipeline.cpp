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
      decoder_(placed(std::move(table), options)), utf8Output_(options.toUtf8),
      strict_(options.strict) {
    // Kept apart first, so that the decoders' pointers to them stay valid.
    stageEncoders_.reserve(options.utf8Stages.size());
    for (const Utf8Stage& page : options.utf8Stages) {
        if (page)
            stageEncoders_.push_back(*page);
    }
    std::size_t nextEncoder = 0;
    for (const auto& page : options.utf8Stages)
        utf8Input_.emplace_back(page ? &stageEncoders_[nextEncoder++] : nullptr);
    if (carrying_)
        utf8Input_.back() = Utf8Decoder(carried_);
    stageText_.resize(utf8Input_.size());
    if (options.toCodePage)
        pageOutput_.emplace(*options.toCodePage);
    if (options.caps)
        capitaliser_.emplace(*options.caps);
    if (options.width > 0)
        wrapper_.emplace(options.width);
}

SubstitutionTable RecodePipeline::placed(SubstitutionTable table, const TextOptions& options) {
    constexpr std::string_view placeholder(&kPlaceholder, 1);
    for (int b = 1; b < 256 && options.tablePage; ++b) {
        const TableEntry& entry = table.entries[b];
        // A page's own U+0098 decodes to the placeholder byte too, and so must be one.
        if ((entry == "?" && b != '?') || entry == placeholder) {
            placeholder_[b] = (*options.tablePage)[b];
            anyPlaceholder_ = true;
            setEntry(table, static_cast<unsigned char>(b), placeholder);
        }
    }
    // The characters carried stand on 0x98 through the table, which must give 0x98 for
    // 0x98 and for no other byte but its own placeholders. Output in Windows-1251 has no
    // place for them, so there they stay "?".
    const auto carrier = static_cast<unsigned char>(kPlaceholder);
    bool carrierAlone = table.entries[carrier] == placeholder;
    for (int b = 0; b < 256 && carrierAlone; ++b) {
        carrierAlone = b == carrier || placeholder_[b] != 0 ||
                       table.entries[b].find(kPlaceholder) == std::string::npos;
    }
    const bool lastReadingIntoWindows1251 =
        !options.utf8Stages.empty() && !options.utf8Stages.back();
    carrying_ =
        carrierAlone && lastReadingIntoWindows1251 && (options.toUtf8 || options.toCodePage);
    anyPlaceholder_ = anyPlaceholder_ || carrying_;
    placeholderOnlyOn0x98_ = true;
    for (int b = 0; b < 256; ++b)
        placeholderOnlyOn0x98_ = placeholderOnlyOn0x98_ && (b == carrier || placeholder_[b] == 0);
    return table;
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
        if (anyPlaceholder_)
            notePlaceholders(step);
        decoded_.clear();
        decoder_.append(step, decoded_);
        if (capitaliser_)
            capitaliser_->repairInPlace(decoded_);
        if (wrapper_)
            wrapper_->wrapInPlace(decoded_);
        emit(decoded_, sink);
    }
}

void RecodePipeline::notePlaceholder(unsigned char byte) {
    if (carrying_ && byte == static_cast<unsigned char>(kPlaceholder)) {
        // Every 0x98 of the carrying reading has its character waiting.
        pending_.push_back(carried_.front());
        carried_.pop_front();
    } else if (placeholder_[byte] != 0) {
        pending_.push_back(placeholder_[byte]);
    }
}

void RecodePipeline::notePlaceholders(std::string_view step) {
    if (!placeholderOnlyOn0x98_) {
        for (const char c : step)
            notePlaceholder(static_cast<unsigned char>(c));
        return;
    }
    const char* at = step.data();
    const char* const end = at + step.size();
    while ((at = static_cast<const char*>(std::memchr(at, kPlaceholder, end - at))) != nullptr) {
        notePlaceholder(static_cast<unsigned char>(kPlaceholder));
        ++at;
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
