#include "recode_run.hpp"

#include "recode_charsets.hpp"
#include "recode_guess.hpp"
#include "recode_io.hpp"
#include "recode_options.hpp"
#include "recode_pipeline.hpp"

#include "core/files/charset.hpp"
#include "core/files/file_io.hpp"
#include "core/files/file_paths.hpp"
#include "core/table/codepage.hpp"
#include "core/table/translit.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlora {
namespace {

// Small enough that the chunk and its decoded copy stay in the processor's L2
// cache: measured twice as fast as 256 KiB on a 256 MiB file.
constexpr std::size_t kReadChunk = std::size_t{64} << 10;
// How much of the input a guess reads; kept and recoded first by --codepage auto.
constexpr std::size_t kGuessPrefix = std::size_t{256} << 10;
constexpr std::string_view kStandardInput = "standard input";

struct InputFile {
    std::string name;
    int fd;
};

// The inputs, all opened before anything is written, read one after the other
// as one stream; closed when done.
class InputFiles {
  public:
    InputFiles() = default;
    InputFiles(const InputFiles&) = delete;
    InputFiles& operator=(const InputFiles&) = delete;
    ~InputFiles() {
        for (const InputFile& file : files_) {
            if (file.fd != STDIN_FILENO)
                ::close(file.fd);
        }
    }
    // Returns the failure to report, or nothing.
    [[nodiscard]] std::optional<std::string> open(const std::string& name) {
        if (name == "-") {
            files_.push_back({std::string(kStandardInput), STDIN_FILENO});
            return std::nullopt;
        }
        int error = 0;
        const int fd = openInput(name, error);
        if (fd < 0)
            return failure(name, error);
        files_.push_back({name, fd});
        return std::nullopt;
    }
    // Whether the regular file at `path` is one of the inputs (the same file,
    // under any name).
    [[nodiscard]] bool include(const std::string& path) const {
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode))
            return false;
        return std::any_of(files_.begin(), files_.end(), [&](const InputFile& file) {
            struct stat input {};
            return ::fstat(file.fd, &input) == 0 && input.st_dev == target.st_dev &&
                   input.st_ino == target.st_ino;
        });
    }
    // Fills `buffer` with up to `size` bytes of the stream: 0 at its end, -1
    // after reporting a read error.
    [[nodiscard]] ssize_t read(char* buffer, std::size_t size) {
        while (next_ < files_.size()) {
            const ssize_t n = readSome(files_[next_].fd, buffer, size);
            if (n < 0) {
                reportError(failure(files_[next_].name, errno));
                return -1;
            }
            if (n > 0)
                return n;
            ++next_;
        }
        return 0;
    }

  private:
    std::vector<InputFile> files_;
    std::size_t next_ = 0;
};

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Applies the table options in order; `charsets` holds what was read of the
// --charset files in the same order, `guessed` the garbling --codepage auto
// repairs, and `saves` receives the --save-charset files, so that a table option
// that fails leaves every file as it was. Returns the failure to report, or nothing.
[[nodiscard]] std::optional<std::string>
applyTableActions(const std::vector<TableAction>& actions,
                  const std::vector<CharsetReader>& charsets, const Garbling& guessed,
                  SubstitutionTable& table, std::vector<PendingSave>& saves) {
    std::size_t nextCharset = 0;
    bool repairInTable = false;
    for (const TableAction& action : actions) {
        auto error = std::visit(
            Overloaded{
                [&](const PresetAction& a) -> std::optional<std::string> {
                    applyPreset(table, a.kind);
                    return std::nullopt;
                },
                [&](const LayoutAction& a) -> std::optional<std::string> {
                    applyLayoutPairs(table, a.lowerCase);
                    return std::nullopt;
                },
                [&](const SubstituteAction& a) -> std::optional<std::string> {
                    applySubstitutionString(table, a.text);
                    return std::nullopt;
                },
                [&](const SetEntryAction& a) -> std::optional<std::string> {
                    setEntry(table, a.code, a.text);
                    return std::nullopt;
                },
                [&](const LoadCharsetAction&) -> std::optional<std::string> {
                    charsets[nextCharset++].applyTo(table);
                    return std::nullopt;
                },
                [&](const SaveCharsetAction& a) -> std::optional<std::string> {
                    if (repairInTable && !repairIsOneTable(guessed))
                        return quotedName(a.path) + ": not saved: the guessed repair (" +
                               repairText(guessed) + ") is more than a table";
                    return prepareSave(table, a.path, saves);
                },
                [&](const CodePageAction& a) -> std::optional<std::string> {
                    const bool guess = a.name == kGuessedCodePage;
                    auto page = guess ? repairTable(guessed) : codePageTable(a.name);
                    if (!page)
                        return noConverterFailure(guess ? describeGarbling(guessed) : a.name);
                    table = std::move(*page);
                    repairInTable = guess;
                    return std::nullopt;
                },
                [&](const ShownAsAction& a) -> std::optional<std::string> {
                    const auto reverse = reverseCodePageTable(a.page);
                    if (!reverse)
                        return noConverterFailure(a.page);
                    putInFront(table, *reverse);
                    return std::nullopt;
                },
                [&](const TransliterationAction& a) -> std::optional<std::string> {
                    table = *transliterationTable(a.scheme);
                    return std::nullopt;
                },
            },
            action);
        if (error)
            return error;
    }
    return std::nullopt;
}

[[nodiscard]] bool wantsGuess(const ParsedCommandLine& parsed) {
    if (parsed.request == ParsedCommandLine::Request::Guess)
        return true;
    for (const TableAction& action : parsed.options.tableActions) {
        const auto* page = std::get_if<CodePageAction>(&action);
        if (page != nullptr && page->name == kGuessedCodePage)
            return true;
    }
    return false;
}

// The output or a save named after a descriptor that is not open, as failing.
[[nodiscard]] std::optional<std::string> unheldDescriptorNamed(const RecodeOptions& options) {
    std::vector<std::string_view> written;
    if (options.output)
        written.push_back(*options.output);
    for (const TableAction& action : options.tableActions) {
        if (const auto* save = std::get_if<SaveCharsetAction>(&action))
            written.push_back(save->path);
    }
    for (const std::string_view name : written) {
        const std::string path(name);
        if (namedDescriptor(path) >= 0 && heldDescriptor(path) < 0)
            return failure(name, EBADF);
    }
    return std::nullopt;
}

// Why nothing was guessed.
constexpr std::string_view kNoCyrillic =
    "no Cyrillic letters in the input, so no code page to tell";

// Standard output's failure, as coreutils say it.
[[nodiscard]] std::string writeError(int error) {
    return std::string("write error: ") + std::strerror(error);
}

[[nodiscard]] int printAndExit(std::string_view text) {
    try {
        writeOutput(text);
    } catch (const OutputFailure& failed) {
        reportError(writeError(failed.error));
        return kExitFileError;
    }
    return kExitSuccess;
}

// A write that failed, as the user is told of it.
struct ResultFailure {
    std::string message;
};

// Where the result goes: standard output, or a file that is replaced only once
// the result is complete.
class ResultOutput {
  public:
    explicit ResultOutput(std::optional<std::string> path) : path_(std::move(path)) {}

    // Starts the replacement of the --output file; returns the failure to report.
    [[nodiscard]] std::optional<std::string> open() {
        if (!path_)
            return std::nullopt;
        const FileWrite begun = file_.begin(*path_);
        if (begun.status != FileWrite::Status::Ok)
            return failure(*path_, begun.error);
        reportsBrokenPipe_ = reportsBrokenPipe(*path_);
        return std::nullopt;
    }

    // Throws ResultFailure.
    void write(std::string_view bytes) {
        if (path_) {
            const BrokenPipeAsFailure reported(reportsBrokenPipe_);
            const FileWrite appended = file_.append(bytes);
            if (appended.status != FileWrite::Status::Ok)
                throw ResultFailure{failure(*path_, appended.error)};
            return;
        }
        try {
            writeOutput(bytes);
        } catch (const OutputFailure& failed) {
            throw ResultFailure{writeError(failed.error)};
        }
    }

    // Puts the file in place, or closes standard output: some file systems
    // report a failed write only then. A standard output that was never open
    // had nothing written to it. Returns the failure to report.
    [[nodiscard]] std::optional<std::string> finish() {
        if (path_) {
            const FileWrite committed = file_.commit();
            if (committed.status != FileWrite::Status::Ok)
                return failure(*path_, committed.error);
            return std::nullopt;
        }
        if (::close(STDOUT_FILENO) != 0 && errno != EINTR && errno != EBADF)
            return writeError(errno);
        return std::nullopt;
    }

  private:
    std::optional<std::string> path_;
    // Only a pipe-like file may break; /dev/stdout ends by SIGPIPE as standard
    // output does.
    bool reportsBrokenPipe_ = false;
    FileReplacement file_;
};

// Reads up to kGuessPrefix bytes of the inputs into `prefix`; false after a
// read error, which is reported.
[[nodiscard]] bool readPrefix(InputFiles& inputs, std::string& prefix) {
    prefix.resize(kGuessPrefix);
    std::size_t filled = 0;
    while (filled < prefix.size()) {
        const ssize_t n = inputs.read(prefix.data() + filled, prefix.size() - filled);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    prefix.resize(filled);
    return true;
}

// Writes the whole text and finishes the output.
[[nodiscard]] int writeResult(std::string_view text, ResultOutput& output) {
    try {
        output.write(text);
    } catch (const ResultFailure& failed) {
        reportError(failed.message);
        return kExitFileError;
    }
    if (auto error = output.finish()) {
        reportError(*error);
        return kExitFileError;
    }
    return kExitSuccess;
}

[[nodiscard]] int printGuess(const GarblingGuess& guess, bool verbose, ResultOutput& output) {
    if (guess.outcome == GarblingGuess::Outcome::NoCyrillicLetters) {
        reportError(kNoCyrillic);
        return kExitFileError;
    }
    return writeResult(guessReport(guess, verbose), output);
}

// Streams `prefix`, then the rest of the inputs, through the pipeline to the output.
[[nodiscard]] int recodeInputs(std::string_view prefix, InputFiles& inputs,
                               RecodePipeline& pipeline, ResultOutput& output) {
    const auto buffer = std::make_unique<char[]>(kReadChunk);
    const OutputSink sink = [&output](std::string_view bytes) { output.write(bytes); };
    try {
        for (; !prefix.empty(); prefix.remove_prefix(std::min(prefix.size(), kReadChunk)))
            pipeline.feed(prefix.substr(0, kReadChunk), sink);
        for (;;) {
            const ssize_t n = inputs.read(buffer.get(), kReadChunk);
            if (n < 0)
                return kExitFileError;
            if (n == 0)
                break;
            pipeline.feed({buffer.get(), static_cast<std::size_t>(n)}, sink);
        }
        pipeline.finish(sink);
    } catch (const ResultFailure& failed) {
        reportError(failed.message);
        return kExitFileError;
    } catch (const LostCharacter&) {
        reportError("a character has no place on the way (--strict): the output stops here");
        return kExitFileError;
    }
    if (const std::size_t lost = pipeline.lost(); lost > 0)
        reportError(std::to_string(lost) + (lost == 1 ? " character" : " characters") +
                    " had no place on the way and became \"?\"");
    return writeResult({}, output);
}

} // namespace

int runRecoder(const std::vector<std::string>& args) {
    const ParsedCommandLine parsed = parseCommandLine(args);
    switch (parsed.request) {
    case ParsedCommandLine::Request::Help:
        return printAndExit(helpText());
    case ParsedCommandLine::Request::Version:
        return printAndExit(versionText());
    case ParsedCommandLine::Request::ListCodePages:
        return printAndExit(codePageListText());
    case ParsedCommandLine::Request::Error:
        reportError(parsed.error);
        reportLine("Try 'vexlora-recode --help' for more information.");
        return kExitUsage;
    case ParsedCommandLine::Request::Recode:
    case ParsedCommandLine::Request::Guess:
        break;
    }
    const RecodeOptions& options = parsed.options;

    // Every file is read or opened before anything is written, so a missing
    // one leaves standard output and the saved charsets untouched.
    // A file named after a descriptor the recoder was not given must not be
    // looked for among those it opens, which may take that number.
    if (auto error = unheldDescriptorNamed(options)) {
        reportError(*error);
        return kExitFileError;
    }
    std::vector<CharsetReader> charsets;
    for (const TableAction& action : options.tableActions) {
        if (const auto* load = std::get_if<LoadCharsetAction>(&action)) {
            if (auto error = loadCharset(load->path, charsets.emplace_back())) {
                reportError(*error);
                return kExitFileError;
            }
        }
    }
    InputFiles inputs;
    const std::vector<std::string> standardInputOnly = {"-"};
    for (const std::string& name : options.files.empty() ? standardInputOnly : options.files) {
        if (auto error = inputs.open(name)) {
            reportError(*error);
            return kExitFileError;
        }
    }
    // Replacing an input would lose it when the result is put in place.
    if (options.output && inputs.include(*options.output)) {
        reportError(quotedName(*options.output) + ": input file is output file");
        return kExitFileError;
    }
    ResultOutput output(options.output);
    if (auto error = output.open()) {
        reportError(*error);
        return kExitFileError;
    }

    // The user's UTF-8 readings come first, then those of the guessed repair.
    TextOptions text;
    text.caps = options.caps;
    text.width = options.width;
    text.toUtf8 = options.toUtf8;
    text.strict = options.strict;
    if (auto error = addUtf8Stages({options.shownAsUtf8.begin(), options.shownAsUtf8.end()},
                                   options.fromUtf8, text.utf8Stages)) {
        reportError(*error);
        return kExitFileError;
    }
    if (options.toCodePage) {
        text.toCodePage = pageCharacters(*options.toCodePage);
        if (!text.toCodePage) {
            reportError(noConverterFailure(*options.toCodePage));
            return kExitFileError;
        }
    }

    // The guess reads a bounded prefix, which the recoding then takes first.
    std::string prefix;
    Garbling guessed;
    if (wantsGuess(parsed)) {
        if (!readPrefix(inputs, prefix))
            return kExitFileError;
        const GarblingGuess guess = guessPrefix(prefix, text.utf8Stages);
        if (parsed.request == ParsedCommandLine::Request::Guess)
            return printGuess(guess, options.verbose, output);
        // Text without Cyrillic reads the same through every page: the Identity set it is.
        if (guess.outcome == GarblingGuess::Outcome::Guessed) {
            guessed = guess.ranked.front().garbling;
            if (options.verbose)
                reportError("guessed " + guessLine(guess.ranked.front()));
        }
    }

    SubstitutionTable table = identityTable();
    std::vector<PendingSave> saves;
    if (auto error = applyTableActions(options.tableActions, charsets, guessed, table, saves)) {
        reportError(*error);
        return kExitFileError;
    }
    if (auto error = writeSaves(saves)) {
        reportError(*error);
        return kExitFileError;
    }
    if (auto error = addUtf8Stages(guessed.utf8ShownAs, guessed.utf8, text.utf8Stages)) {
        reportError(*error);
        return kExitFileError;
    }
    text.tablePage = tablePageOf(table);
    RecodePipeline pipeline(std::move(table), text);
    return recodeInputs(prefix, inputs, pipeline, output);
}

} // namespace vexlora
