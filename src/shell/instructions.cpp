/*
 * Writes the instructions page from top to bottom in one pass. Headings and body text share lines
 * by passing several coloured pieces to a single writeScreenLine call, and the footer is added at
 * the end. No key is read here, so control goes straight back to the menu loop.
 */
#include "pc/console.h"
#include "shell/help_screens.h"
#include "shell/screen_text.h"

namespace shell {

namespace {

// The two light colours that match the players' names mark their labels in the controls table.
constexpr uint8_t cyan = 3, lightBlue = 9, lightGreen = 10, lightCyan = 11, yellow = 14;

}  // namespace

// Written into the window of lines 1-24 that clearMenuArea leaves.
void showInstructions() {
    pc::Console& con = pc::console();
    writeTextAt(34, 1, yellow, "INSTRUCTIONS");
    // The first line end finishes the title line, the second leaves a blank line under it.
    con.newLine();
    con.newLine();
    writeScreenLine(
        cyan, "ZIRKOVAD is a two player game.  The objective of the game is to be the first to");
    writeScreenLine(
        cyan, "win three rounds.  A round continues until one tank blows up (from being shot or");
    writeScreenLine(cyan, "simply running out of energy).");
    con.newLine();
    writeScreenLine({{lightCyan, "The display:  "},
                     {cyan, "Each player has a view screen and an instrument panel with two"}});
    writeScreenLine(cyan,
                    "meters.  The view screen shows your surroundings from above (about 1% of the");
    writeScreenLine(cyan,
                    "entire \"world\").  The two meters indicate the player's energy and shield");
    writeScreenLine(cyan, "condition.");
    con.newLine();
    // The middle dots stand in column 40, between Blue's controls and Green's.
    writeScreenLine({{lightCyan, "The controls:  "},
                     {lightBlue, "BLUE"},
                     {cyan, " player:            \xFA               "},
                     {lightGreen, "GREEN"},
                     {cyan, " player:"}});
    // The dot is one byte in the console's character set and fills one cell. Keep a space or the
    // closing quote after \xFA: a following hex digit would be read as part of the escape.
    writeScreenLine(cyan, "        <W> up                         \xFA");
    // The text before the dot is 35 characters and four spaces, 39 in all, which puts the dot in
    // column 40. Rewording a key label means adjusting the spaces.
    writeScreenLine(cyan,
                    "left <A>   <D> right   <CTRL> fires    \xFA"
                    "       arrow keys       <ENTER> fires");
    writeScreenLine(cyan, "        <S> down                       \xFA");
    writeScreenLine(
        cyan, "Hold two direction keys at once to move diagonally.  <F1>, <F2> sound on, off");
    con.newLine();
    writeScreenLine({{lightCyan, "The game:  "},
                     {cyan, "Players can move in one of 8 directions.  Movement in tunnels is"}});
    writeScreenLine(cyan,
                    "three times as fast as normal digging.  Fast digging can be accomplished by");
    writeScreenLine(
        cyan, "firing the tank's cannon while moving.  Various actions use up different amounts");
    writeScreenLine(
        cyan, "of energy: moving costs some energy, digging costs more, and shooting costs the");
    writeScreenLine(
        cyan, "most.  Shields are damaged when hit by the other player's cannon.  Players can");
    writeScreenLine(cyan,
                    "refuel at either base but can repair their shields only at their own bases.");
    // Comes last because it widens the window to all 25 lines, while the text above relies on the
    // smaller one.
    drawMenuFooter();
}

}  // namespace shell
