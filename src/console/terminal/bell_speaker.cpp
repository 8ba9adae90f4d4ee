#include "console/terminal/bell_speaker.h"

#include <curses.h>

namespace quorvale::terminal {

void BellSpeaker::beep() {
    if (show_) show_();
    ::beep();
}

}  // namespace quorvale::terminal
