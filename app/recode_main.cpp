#include "recode_run.hpp"

#include <csignal>

int main(int argc, char** argv) {
    // A reader that goes away then shows up as a failed write, which ends the
    // recoder quietly with its own status instead of a signal; past a file-size
    // limit a write fails with EFBIG, reported as any other failed write.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return vexlora::runRecoder({argv + (argc > 0 ? 1 : 0), argv + argc});
}
