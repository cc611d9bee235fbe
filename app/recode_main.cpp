#include "recode_run.hpp"

#include <csignal>

int main(int argc, char** argv) {
    // SIGPIPE keeps its disposition: a reader of standard output that goes away
    // ends the recoder by the signal, as it ends any filter in a pipeline. Past a
    // file-size limit a write fails with EFBIG, reported as any other failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    return vexlora::runRecoder({argv + (argc > 0 ? 1 : 0), argv + argc});
}
