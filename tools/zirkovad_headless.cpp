// The headless runner: the real program on a virtual clock, driven by a script of key events.
#include <iostream>

#include "platform/headless/runner_main.h"

int main(int argc, char** argv) {
    return platform::headless::runnerMain(argc, argv, std::cout, std::cerr);
}
