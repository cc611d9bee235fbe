#include "ui/event_loop.hpp"

int main(int argc, char** argv) {
    return vexlora::ui::run(argc, argv);
}
