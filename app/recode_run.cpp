#include "recode_run.hpp"

#include "recode_io.hpp"
#include "recode_options.hpp"
#include "recode_pipeline.hpp"

#include "core/charset.hpp"
#include "core/file_io.hpp"

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace vexlora {
namespace {

// Small enough that the chunk and its decoded copy stay in the processor's L2
// cache: measured twice as fast as 256 KiB on a 256 MiB file.
constexpr std::size_t kReadChunk = std::size_t{64} << 10;
constexpr std::string_view kStandardInput = "standard input";
constexpr std::string_view kStandardOutput = "standard output";

struct InputFile {
    std::string name;
    int fd;
};

// The inputs, all opened before anything is written; closed when done.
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
            return failure("cannot open", name, error);
        files_.push_back({name, fd});
        return std::nullopt;
    }
    [[nodiscard]] const std::vector<InputFile>& files() const { return files_; }

  private:
    std::vector<InputFile> files_;
};

[[nodiscard]] std::optional<std::string> readCharsetFile(const std::string& path,
                                                         AnsiText& contents) {
    // Read to the end, so that a pipe, a FIFO or a /proc file gives all it has.
    FileRead read = readFileToEnd(path);
    if (read.status == FileRead::Status::CannotOpen)
        return failure("cannot open", path, read.error);
    if (read.status != FileRead::Status::Ok)
        return failure("cannot read", path, read.error);
    contents = std::move(read.bytes);
    return std::nullopt;
}

[[nodiscard]] std::optional<std::string> saveCharsetFile(const SubstitutionTable& table,
                                                         const std::string& path) {
    const FileWrite written = writeFileReplacing(path, writeCharset(table));
    if (written.status == FileWrite::Status::CannotCreate)
        return failure("cannot create", path, written.error);
    if (written.status == FileWrite::Status::WriteFailed)
        return failure("cannot write", path, written.error);
    return std::nullopt;
}

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Applies the table options in order; `charsets` holds the contents of the
// --charset files in the same order. Returns the failure to report, or nothing.
[[nodiscard]] std::optional<std::string> applyTableActions(const std::vector<TableAction>& actions,
                                                           const std::vector<AnsiText>& charsets,
                                                           SubstitutionTable& table) {
    std::size_t nextCharset = 0;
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
                    readCharset(table, charsets[nextCharset++]);
                    return std::nullopt;
                },
                [&](const SaveCharsetAction& a) { return saveCharsetFile(table, a.path); },
                [&](const CodePageAction& a) -> std::optional<std::string> {
                    table = a.table;
                    return std::nullopt;
                },
            },
            action);
        if (error)
            return error;
    }
    return std::nullopt;
}

[[nodiscard]] int printAndExit(std::string_view text) {
    try {
        writeOutput(text);
    } catch (const OutputFailure& failed) {
        if (failed.error != EPIPE)
            reportError(failure("cannot write", kStandardOutput, failed.error));
        return kExitFileError;
    }
    return kExitSuccess;
}

// Streams every input through the pipeline to standard output.
[[nodiscard]] int recodeInputs(const InputFiles& inputs, RecodePipeline& pipeline) {
    const auto buffer = std::make_unique<char[]>(kReadChunk);
    const OutputSink sink = [](std::string_view bytes) { writeOutput(bytes); };
    try {
        for (const InputFile& input : inputs.files()) {
            for (;;) {
                const ssize_t n = readSome(input.fd, buffer.get(), kReadChunk);
                if (n < 0) {
                    reportError(failure("cannot read", input.name, errno));
                    return kExitFileError;
                }
                if (n == 0)
                    break;
                pipeline.feed({buffer.get(), static_cast<std::size_t>(n)}, sink);
            }
        }
        pipeline.finish(sink);
    } catch (const OutputFailure& failed) {
        // A reader that went away (a closed pipe) is no news to report.
        if (failed.error != EPIPE)
            reportError(failure("cannot write", kStandardOutput, failed.error));
        return kExitFileError;
    }
    // Some file systems report a failed write only when the file is closed;
    // a standard output that was never open had nothing written to it.
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR && errno != EBADF) {
        reportError(failure("cannot write", kStandardOutput, errno));
        return kExitFileError;
    }
    return kExitSuccess;
}

} // namespace

int runRecoder(const std::vector<std::string>& args) {
    const ParsedCommandLine parsed = parseCommandLine(args);
    switch (parsed.request) {
    case ParsedCommandLine::Request::Help:
        return printAndExit(helpText());
    case ParsedCommandLine::Request::Version:
        return printAndExit("vexlora-recode " VEXLORA_VERSION "\n");
    case ParsedCommandLine::Request::Error:
        reportError(parsed.error);
        reportError(usageLine() + " (see --help)");
        return kExitUsage;
    case ParsedCommandLine::Request::Recode:
        break;
    }
    const RecodeOptions& options = parsed.options;

    // Every file is read or opened before anything is written, so a missing
    // one leaves standard output and the saved charsets untouched.
    std::vector<AnsiText> charsets;
    for (const TableAction& action : options.tableActions) {
        if (const auto* load = std::get_if<LoadCharsetAction>(&action)) {
            if (auto error = readCharsetFile(load->path, charsets.emplace_back())) {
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

    SubstitutionTable table = identityTable();
    if (auto error = applyTableActions(options.tableActions, charsets, table)) {
        reportError(*error);
        return kExitFileError;
    }
    RecodePipeline pipeline(std::move(table), {options.caps, options.width, options.utf8});
    return recodeInputs(inputs, pipeline);
}

} // namespace vexlora
