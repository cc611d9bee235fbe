#include "recode_run.hpp"

#include <csignal>

int main(int argc, char** argv) {
    // A reader that goes away then shows up as a failed write, which ends the
    // recoder quietly with its own status instead of a signal.
    std::signal(SIGPIPE, SIG_IGN);
    return vexlora::runRecoder({argv + (argc > 0 ? 1 : 0), argv + argc});
}
