// The program's outermost flow: start-up, the menu loop, the quit, and the small console
// operations all text screens use.
#pragma once

#include <cstdint>

namespace shell {

// Runs start-up and the menu loop until F10; ends by throwing runtime::ProgramEnd (see
// runtime/program_end.h).
[[noreturn]] void runProgram(uint64_t seed);

// Network play's say in the menu: startMatch runs when F1 has been pressed and the World is
// complete, in front of the cleared menu, and may wait for the other player; false goes back to
// the title. afterMatch runs when the title is back after a match. nullptr: a match starts at
// once, as always.
class MatchGate {
  public:
    virtual bool startMatch() = 0;
    virtual void afterMatch() = 0;

  protected:
    ~MatchGate() = default;
};
void setMatchGate(MatchGate* gate);

// True while the title itself waits for the menu's keys (not the instructions or information in
// its place, nor a text screen or a match): there the window's and the page's opponent chooser
// answers, as the game reads no other key there, and its line has room at the top.
bool titleMenuShown();

void beginNewWorld();
void clearMenuArea();

}  // namespace shell
