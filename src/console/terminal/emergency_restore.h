#pragma once
// Gives the terminal back when the program is ended by a signal or crashes, where curses itself
// can no longer be called: the saved terminal modes and a prepared string of escape codes are
// written back with async-signal-safe calls only, then the signal takes its previous course
// (normally the default action, so the exit status still tells which signal it was).
#include <string>

#include <termios.h>

namespace quorvale::terminal {

// Catches the ending and crash signals. Ending signals that were ignored when the program
// started stay ignored. Call before curses starts, so that curses leaves these signals to us.
void installSignalHandlers();
void removeSignalHandlers();

// From now on a signal restores `modes` on `fd` and writes `codes` to it first.
void armRestore(int fd, const termios& modes, const std::string& codes);
// The terminal is given back the ordinary way from here on.
void disarmRestore();

}  // namespace quorvale::terminal
