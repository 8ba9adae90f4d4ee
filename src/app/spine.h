#pragma once
// The spine of the program: start-up, the restart points, the title screen, the case start,
// the end. The frames and pauses that every screen shares are in core/frames.h.
namespace quorvale {

struct Session;

[[noreturn]] void startProgram(Session& s);
[[noreturn]] void restartAll(Session& s);
[[noreturn]] void restartNewCase(Session& s);
// Returns only when the Space bar path (the disclaimer) ends.
void showTitleScreen(Session& s);
[[noreturn]] void startCase(Session& s);
// Clears the screen and ends the program through the main loop.
[[noreturn]] void endProgram(Session& s);

}  // namespace quorvale
