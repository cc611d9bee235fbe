#include "ui/loop/event_loop.hpp"

#include <csignal>

int main(int argc, char** argv) {
    // Past a file-size limit a write then fails with EFBIG and the save says so,
    // instead of the signal ending the program and the user's table with it.
    std::signal(SIGXFSZ, SIG_IGN);
    return vexlora::ui::run(argc, argv);
}
