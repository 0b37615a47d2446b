#include "shell/program_flow.h"

#include "pc/console.h"
#include "pc/cp437.h"
#include "pc/pc.h"
#include "pc/random.h"
#include "play/match.h"
#include "rounds/tank_images.h"
#include "runtime/key_poll.h"
#include "runtime/program_end.h"
#include "runtime/text_window.h"
#include "screen/low_res.h"
#include "shell/help_screens.h"
#include "shell/program.h"
#include "shell/screen_text.h"
#include "shell/title_screen.h"
#include "world/world.h"
#include "world/world_builder.h"

namespace shell {

ProgramState program;

namespace {

constexpr uint8_t scanF1 = 59, scanF2 = 60, scanF3 = 61, scanF10 = 68;
constexpr uint8_t charEsc = 27;
// Bounds the menu's wait for a key; keys end it at once, so only the wake-ups per second depend
// on it.
constexpr uint32_t menuIdleMilliseconds = 250;

MatchGate* matchGate = nullptr;
bool inTitleMenu = false;
bool titleDrawn = false;  // not the instructions or information in the menu's place

void showTitle() {
    drawTitleScreen();
    titleDrawn = true;
}

pc::Console& con() {
    return pc::console();
}

void showDiagnostics() {
    using pc::cp437::boxVertical;
    con().textColor(4);
    con().writeChar(boxVertical);
    con().write("mem=");
    con().writeInt(static_cast<long>(pc::pc().largestFreeBlock()), 7);
    con().writeChar(boxVertical);
    con().newLine();
    con().writeChar(boxVertical);
    con().write("video=");
    con().writeInt(program.detectedAdapter, 3);
    con().write("  ");
    con().writeChar(boxVertical);
    con().newLine();
    con().writeChar(boxVertical);
    con().write("HIT <enter>");
    con().writeChar(boxVertical);
    con().newLine();
    (void)con().readLine();
}

bool supportedAdapter(uint8_t code) {
    return code == 1 || code == 2 || code == 3 || code == 4 || code == 8 || code == 9;
}

void playFromMenu() {
    con().window(1, 1, 80, 24);
    runtime::clearWindow();
    if (world::builder.worldStage > 0) {
        con().window(1, 1, 80, 25);
        runtime::clearWindow();
        writeTextAt(32, 25, 1 + 128, "(creating world)");
        runtime::parkCursor();
    }
    while (world::builder.worldStage != world::stageReady) {
        world::continueWorldBuild(program.lastKey);  // keys read meanwhile are dropped
    }
    if (matchGate != nullptr && !matchGate->startMatch()) {
        showTitle();
        program.worldReadyShown = false;  // the menu loop shows the status again
        return;
    }
    play::playMatch();
    program.statusShift = -20;
    beginNewWorld();
    program.worldReadyShown = false;
    if (matchGate != nullptr) {
        matchGate->afterMatch();
    }
}

void runMenuLoop() {
    struct LeaveTitle {
        ~LeaveTitle() { inTitleMenu = false; }  // also when the program ends from within
    } leave;
    do {
        inTitleMenu = true;
        if (program.worldReadyShown) {
            program.lastKey = runtime::pollKey();
            if (program.lastKey == runtime::noKey) {
                // Nothing to build and nothing typed: sleep until a key comes. The wait ends at
                // once on a key, and the backend still shows what blinks meanwhile.
                pc::pc().idle(menuIdleMilliseconds);
            }
        } else {
            world::continueWorldBuild(program.lastKey);
        }
        if (world::builder.worldStage == world::stageReady && !program.worldReadyShown) {
            con().window(1, 1, 80, 25);
            writeTextAt(32 + program.statusShift, 25, 2, "  (world ready)  ");
            runtime::parkCursor();
            program.worldReadyShown = true;
        }
        const runtime::KeyString key = program.lastKey;
        const uint8_t scan = key.scanCode;
        const bool menuKey = scan == scanF1 || scan == scanF2 || scan == scanF3 ||
                             scan == scanF10 || key.character == charEsc;
        if (!menuKey) {
            continue;
        }
        inTitleMenu = false;
        con().window(50, 25, 80, 25);  // M4: removes the footer prompt, keeps the status text
        runtime::clearWindow();
        if (key.character == charEsc) {  // M5
            showTitle();
        } else {
            clearMenuArea();
        }
        switch (scan) {  // M6
            case scanF2:
                showInstructions();
                break;
            case scanF3:
                showInformation();
                break;
            case scanF1:
                playFromMenu();
                break;
            case scanF10:
                program.quitRequested = true;
                break;
            default:
                break;  // ESC: nothing more
        }
    } while (!program.quitRequested);
}

}  // namespace

void setMatchGate(MatchGate* gate) {
    matchGate = gate;
}

bool titleMenuShown() {
    return inTitleMenu && titleDrawn;
}

void beginNewWorld() {
    showTitle();
    con().window(1, 1, 80, 25);
    writeTextAt(32 + program.statusShift, 25, 1, "(creating world)");
    runtime::parkCursor();
    program.worldReadyShown = false;
    world::builder.worldStage = world::stageNotStarted;
}

void clearMenuArea() {
    titleDrawn = false;
    if (program.statusShift != 0) {
        con().window(1, 1, 80, 25);
        con().gotoXY(40, 25);
        con().write(" ");
    }
    con().window(1, 1, 80, 24);
    runtime::clearWindow();
}

void runProgram(uint64_t seed) {
    // S1: the console starts in the 80 x 25 colour text mode.
    if (!pc::pc().video().textMode()) {
        con().setTextMode(3);
    }
    program = ProgramState{};
    program.abortReason = runtime::abortUnexpected;  // S2
    con().setBreakCheck(false);                      // S4 (S3: the entry point's handler)
    program.savedTextMode = con().textMode();        // S5
    program.detectedAdapter = static_cast<uint8_t>(screen::detectAdapter());  // S6
    if ((pc::pc().shiftFlags() & 0x0C) == 0x0C) {  // S7: Ctrl and Alt held
        showDiagnostics();
    }
    runtime::parkCursor();  // S8
    if (!supportedAdapter(program.detectedAdapter)) {
        runtime::abortProgram(runtime::abortBadAdapter);  // S9
    }
    con().textBackground(0);  // S10
    runtime::clearWindow();
    pc::seedRandom(seed);           // S11
    rounds::buildPlayTables();      // S12
    world::allocateWorld();         // S13
    program.quitRequested = false;  // S14
    program.statusShift = 0;
    beginNewWorld();                                // S15
    runMenuLoop();                                  // S16
    runtime::clearWindow();                         // Q1
    throw runtime::ProgramEnd{runtime::abortNone};  // Q2, Q3
}

}  // namespace shell
