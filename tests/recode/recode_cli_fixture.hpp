#pragma once
// vexlora-recode run as a user runs it, in a folder of its own per test: the
// fixture of the command-line tests.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vexlora::test {

inline constexpr const char* kRecoder = VEXLORA_RECODE_PATH;
inline constexpr const char* kTryHelp = "Try 'vexlora-recode --help' for more information.";

struct Outcome {
    int status = -1; // the exit code, or 1000 + the signal that ended it
    std::string out;
    std::string err;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

class RecodeCli : public ::testing::Test {
  protected:
    void SetUp() override {
        char work[] = "/tmp/vexlora-recode-test-XXXXXX";
        ASSERT_NE(::mkdtemp(work), nullptr);
        work_ = work;
        io_ = work_ + ".io";
        std::filesystem::create_directory(io_);
    }
    void TearDown() override {
        std::filesystem::remove_all(work_);
        std::filesystem::remove_all(io_);
    }

    [[nodiscard]] std::string path(const std::string& name) const { return work_ + "/" + name; }

    // Runs the recoder in the work folder with `input` on standard input, a
    // file unless `stdinFd` is given. Standard output goes to a file unless
    // `stdoutFd` is given; `whileRunning` runs in this process while the recoder
    // does, `inChild` in the recoder's process just before it starts.
    Outcome run(const std::vector<std::string>& args, std::string_view input = {},
                int stdoutFd = -1, const std::function<void()>& whileRunning = {},
                const std::function<void()>& inChild = {}, int stdinFd = -1) {
        const std::string in = io_ + "/stdin", out = io_ + "/stdout", err = io_ + "/stderr";
        writeFile(in, input);
        std::vector<char*> argv{const_cast<char*>(kRecoder)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);

        const pid_t pid = ::fork();
        if (pid == 0) {
            const int inFd = stdinFd >= 0 ? stdinFd : ::open(in.c_str(), O_RDONLY);
            const int outFd =
                stdoutFd >= 0 ? stdoutFd : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (inFd < 0 || outFd < 0 || errFd < 0 || ::chdir(work_.c_str()) != 0 ||
                ::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0)
                ::_exit(126);
            // The test runner may ignore these; the recoder must not rely on either.
            ::signal(SIGPIPE, SIG_DFL);
            ::signal(SIGXFSZ, SIG_DFL);
            if (inChild)
                inChild();
            ::execv(kRecoder, argv.data());
            ::_exit(127);
        }
        if (whileRunning)
            whileRunning();
        int status = 0;
        ::waitpid(pid, &status, 0);
        Outcome result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        result.out = stdoutFd >= 0 ? std::string() : readFile(out);
        result.err = readFile(err);
        return result;
    }

    // Runs the recoder with `input` written into a pipe on its standard input.
    Outcome runPiped(const std::vector<std::string>& args, const std::string& input) {
        int pipeFds[2];
        // Close-on-exec, so that the recoder holds the read end only, as its standard input.
        EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        return run(
            args, {}, -1,
            [&] {
                ::close(pipeFds[0]);
                std::string_view rest = input;
                while (!rest.empty()) {
                    const ssize_t n = ::write(pipeFds[1], rest.data(), rest.size());
                    ASSERT_GT(n, 0) << std::strerror(errno);
                    rest.remove_prefix(static_cast<std::size_t>(n));
                }
                ::close(pipeFds[1]);
            },
            {}, pipeFds[0]);
    }

    std::string work_;
    std::string io_;
};

} // namespace vexlora::test
