// Throughput of decoding and wrapping on 64 MiB of mixed Windows-1251 text,
// with memcpy on the same buffer as the yardstick (bench/run.sh prints the ratios).

#include "core/ansi/ansi.hpp"
#include "core/decode/decode.hpp"
#include "core/decode/decode_paths.hpp"
#include "core/table/table.hpp"
#include "core/tools/caps_kernels.hpp"
#include "core/tools/tools.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>

using namespace vexlora;

namespace {

constexpr std::size_t kInputSize = std::size_t{64} << 20;

// Russian and English words, digits and punctuation in lines of about 70 bytes
// ending in CR LF, as pasted text holds them; no NUL.
const std::string& sampleText() {
    static const std::string text = [] {
        const char* const words[] = {
            "\xEF\xF0\xE8\xE2\xE5\xF2",
            "\xEC\xE8\xF0",
            "\xF2\xE5\xEA\xF1\xF2",
            "\xCC\xEE\xF1\xEA\xE2\xE0",
            "\xFD\xF2\xEE",
            "\xE8",
            "\xE2",
            "\xEA\xEE\xE4",
            "\xF1\xF2\xF0\xEE\xEA\xE0",
            "\xB8\xEB\xEA\xE0",
            "\xA8\xE6",
            "the",
            "quick",
            "brown",
            "fox",
            "Windows-1251",
            "2026",
            "42,",
            "(\xEB\xE0\xE4\xED\xEE)",
            "-",
            "\xAB\xEA\xE0\xE2\xFB\xF7\xEA\xE8\xBB",
            "\x96",
            "TAB\tTAB",
            "\xD0\xE5\xE4\xEA\xEE.",
        };
        std::mt19937 random(1251);
        std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
        std::string out;
        out.reserve(kInputSize + 80);
        std::size_t lineStart = 0;
        while (out.size() < kInputSize) {
            out += words[pick(random)];
            if (out.size() - lineStart > 70) {
                out += "\r\n";
                lineStart = out.size();
            } else {
                out += ' ';
            }
        }
        out.resize(kInputSize);
        return out;
    }();
    return text;
}

SubstitutionTable layoutTable() {
    SubstitutionTable table = identityTable();
    applyLayoutPairs(table, false);
    return table;
}

// BlankControls with empty and three-byte entries for some of the commonest bytes.
SubstitutionTable mixedTable() {
    SubstitutionTable table = identityTable();
    applyPreset(table, PresetKind::BlankControls);
    setEntry(table, 0xFC, "");
    setEntry(table, 0xFA, "");
    setEntry(table, 0xB8, "\xE5\xB8\xE5");
    setEntry(table, 0xEE, "[o]");
    setEntry(table, 'o', "[o]");
    setEntry(table, 0xE0, "[a]");
    return table;
}

// Transliteration-like: the Cyrillic letters as one to four Latin letters (capitals for
// capitals), the soft sign dropped, everything else as the Identity set.
SubstitutionTable transliterationTable() {
    const char* const latin[32] = {"a",  "b",  "v",  "g",    "d",  "e", "zh", "z", "i",  "i", "k",
                                   "l",  "m",  "n",  "o",    "p",  "r", "s",  "t", "u",  "f", "kh",
                                   "ts", "ch", "sh", "shch", "ie", "y", "",   "e", "iu", "ia"};
    SubstitutionTable table = identityTable();
    for (int letter = 0; letter < 32; ++letter) {
        const std::string small = latin[letter];
        std::string capital = small;
        for (char& c : capital)
            c = static_cast<char>(c - 32);
        setEntry(table, static_cast<unsigned char>(0xE0 + letter), small);
        setEntry(table, static_cast<unsigned char>(0xC0 + letter), capital);
    }
    setEntry(table, 0xB8, "e");
    setEntry(table, 0xA8, "E");
    return table;
}

void countBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void memcpyBaseline(benchmark::State& state) {
    const std::string& input = sampleText();
    std::string out(input.size(), '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), input.data(), input.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    countBytes(state, input.size());
}

// A copy into new memory each time: what allocating and first touching the
// result costs, which every function that returns a new text pays.
void freshCopy(benchmark::State& state) {
    const std::string& input = sampleText();
    for (auto _ : state) {
        std::string out(input);
        benchmark::DoNotOptimize(out.data());
    }
    countBytes(state, input.size());
}

// A new result each time, in memory of its own, as the window loads a text.
void decodeTextFresh(benchmark::State& state, const SubstitutionTable& table) {
    const std::string& input = sampleText();
    for (auto _ : state) {
        TextMemory out;
        decodeText(table, input, {}, out);
        benchmark::DoNotOptimize(out.data());
    }
    countBytes(state, input.size());
}

// Into memory kept from one call to the next, as the window's refresh makes its output in
// the old one's.
void decodeTextReused(benchmark::State& state, const SubstitutionTable& table) {
    const std::string& input = sampleText();
    TextMemory out;
    for (auto _ : state) {
        decodeText(table, input, {}, out);
        benchmark::DoNotOptimize(out.data());
    }
    countBytes(state, input.size());
}

// The same into a string, which is filled with zeros before the threads share it.
void decodeTextString(benchmark::State& state, const SubstitutionTable& table) {
    const std::string& input = sampleText();
    for (auto _ : state) {
        AnsiText out = decodeText(table, input);
        benchmark::DoNotOptimize(out.data());
    }
    countBytes(state, input.size());
}

void decodeAppendReused(benchmark::State& state, const SubstitutionTable& table) {
    const std::string& input = sampleText();
    AnsiText out;
    for (auto _ : state) {
        out.clear();
        decodeAppend(table, input, out);
        benchmark::DoNotOptimize(out.data());
    }
    countBytes(state, input.size());
}

// In the recoder's 64 KiB reads: what each call's preparation of the table costs.
void decodeAppendChunked(benchmark::State& state, const SubstitutionTable& table) {
    constexpr std::size_t kChunk = std::size_t{64} << 10;
    const std::string_view input = sampleText();
    AnsiText out;
    for (auto _ : state) {
        for (std::size_t at = 0; at < input.size(); at += kChunk) {
            out.clear();
            decodeAppend(table, input.substr(at, kChunk), out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    countBytes(state, input.size());
}

// One kernel alone, without the sizing of the string around it.
void decodeKernel(benchmark::State& state, const SubstitutionTable& table,
                  const decode_paths::Kernel& kernel) {
    const std::string& input = sampleText();
    const decode_paths::DecodePlan plan(table);
    std::string out(kernel.decodedSize(plan, input) + decode_paths::kOutputSlack, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernel.decodedSize(plan, input));
        kernel.decodeInto(plan, input, out.data());
        benchmark::ClobberMemory();
    }
    countBytes(state, input.size());
}

// The capitalisation repair as the recoder runs it, where the decoded text stands.
void capitalise(benchmark::State& state, CapsMode mode, const caps_kernels::Kernel& kernel) {
    const std::string& input = sampleText();
    AnsiText text;
    for (auto _ : state) {
        state.PauseTiming();
        text = input;
        state.ResumeTiming();
        bool raise = true;
        benchmark::DoNotOptimize(kernel.repair(mode, raise, text, text.data()));
        benchmark::ClobberMemory();
    }
    countBytes(state, input.size());
}

void toUtf8(benchmark::State& state) {
    const std::string& input = sampleText();
    std::string out;
    for (auto _ : state) {
        out.clear();
        appendCp1251AsUtf8(input, out);
        benchmark::DoNotOptimize(out.data());
    }
    countBytes(state, input.size());
}

// Counted in bytes of the UTF-8 input.
void fromUtf8(benchmark::State& state) {
    static const std::string utf8 = cp1251ToUtf8(sampleText());
    AnsiText out;
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(appendUtf8AsCp1251(utf8, true, out));
        benchmark::DoNotOptimize(out.data());
    }
    countBytes(state, utf8.size());
}

void wrapLinesFresh(benchmark::State& state, std::int32_t width) {
    const std::string& input = sampleText();
    for (auto _ : state) {
        AnsiText out = wrapLines(input, width);
        benchmark::DoNotOptimize(out.data());
    }
    countBytes(state, input.size());
}

void lineWrapperReused(benchmark::State& state, std::int32_t width) {
    const std::string& input = sampleText();
    AnsiText out;
    for (auto _ : state) {
        out.clear();
        LineWrapper wrapper(width);
        wrapper.feed(input, out);
        wrapper.finish(out);
        benchmark::DoNotOptimize(out.data());
    }
    countBytes(state, input.size());
}

// Every figure in wall time: the decoding of large texts shares its work among threads,
// whose time the process's CPU clock would not show as the user's wait.
template <typename... Args> void timed(Args&&... args) {
    benchmark::RegisterBenchmark(std::forward<Args>(args)...)->UseRealTime();
}

void registerAll() {
    static const SubstitutionTable identity = identityTable();
    static const SubstitutionTable layout = layoutTable();
    static const SubstitutionTable mixed = mixedTable();
    static const SubstitutionTable transliteration = transliterationTable();
    const struct {
        const char* name;
        const SubstitutionTable& table;
    } tables[] = {{"layout", layout},
                  {"identity", identity},
                  {"mixed", mixed},
                  {"translit", transliteration}};

    timed("memcpy", memcpyBaseline);
    timed("memcpy/fresh", freshCopy);
    for (const auto& t : tables) {
        timed((std::string("decodeText/") + t.name).c_str(), decodeTextFresh, t.table);
        timed((std::string("decodeText/reused/") + t.name).c_str(), decodeTextReused, t.table);
        timed((std::string("decodeText/string/") + t.name).c_str(), decodeTextString, t.table);
        timed((std::string("decodeAppend/") + t.name).c_str(), decodeAppendReused, t.table);
        timed((std::string("decodeAppend64k/") + t.name).c_str(), decodeAppendChunked, t.table);
        for (const decode_paths::Kernel& kernel : decode_paths::kernels().available())
            timed((std::string("kernel/") + kernel.name + "/" + t.name).c_str(), decodeKernel,
                  t.table, kernel);
    }
    for (const caps_kernels::Kernel& kernel : caps_kernels::kernels().available()) {
        const std::string suffix = std::string("/") + kernel.name;
        timed(("capitalise/sentences" + suffix).c_str(), capitalise, CapsMode::Sentences, kernel);
        timed(("capitalise/words" + suffix).c_str(), capitalise, CapsMode::Words, kernel);
    }
    timed("cp1251ToUtf8", toUtf8);
    timed("utf8ToCp1251", fromUtf8);
    for (const std::int32_t width : {80, 1, 2147483647}) {
        const std::string number = std::to_string(width);
        timed(("wrapLines/" + number).c_str(), wrapLinesFresh, width);
        timed(("LineWrapper/" + number).c_str(), lineWrapperReused, width);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
