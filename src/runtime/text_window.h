// The two console steps every text screen takes: clearing the console's window, and parking the
// cursor off the visible screen.
#pragma once

namespace runtime {

void clearWindow();
void parkCursor();

}  // namespace runtime
