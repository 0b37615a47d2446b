// The headless runner: the real program on a virtual clock, driven by a script of key events.
#include <iostream>

#include "apps/runner/runner_main.h"

int main(int argc, char** argv) {
    return runner::runnerMain(argc, argv, std::cout, std::cerr);
}
