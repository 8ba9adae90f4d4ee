// A small program that runs the terminal console on its own, for the tmux smoke tests: it shows
// every key it reads and does a few console things on request.
//   c  cursor on at row 10, column 20      e  text up to column 80 on row 12, cursor on
//   h  cursor off                         b  beep
//   p  print through a command that writes on the terminal
//   q  end
#include <cstdio>
#include <string>

#include "console/terminal/terminal_console.h"

using namespace quorvale;

int main(int argc, char** argv) {
    TerminalConsole con;
    ScreenBuffer& sc = con.screen();
    if (argc > 1) con.setPrinter(PrinterDestination::parse(argv[1]));
    sc.setCursorVisible(false);
    sc.colours(15, 1, 1);
    sc.clear();
    sc.at(1, 1).write("probe ready");
    // Blue on blue: on screen it is a blank.
    sc.colours(1, 9).at(3, 1).write("SECRET");
    sc.colours(15, 1);
    for (int count = 1;; ++count) {
        const Key key = con.waitKey();
        char line[64];
        std::snprintf(line, sizeof line, "key %d: %s %d.   ", count, key.extended ? "scan" : "char",
                      key.code);
        sc.at(5, 1).write(line);
        if (key.extended) continue;
        switch (key.code) {
            case 'q':
                return 0;
            case 'c':
                sc.at(10, 20);
                sc.setCursorVisible(true);
                break;
            case 'e':
                sc.at(12, 75).write("ABCDEF");
                sc.setCursorVisible(true);
                break;
            case 'h':
                sc.setCursorVisible(false);
                break;
            case 'b':
                con.beep();
                break;
            case 'p': {
                const PrintOutcome outcome = con.print("report\r\n");
                sc.at(7, 1).write(outcome.ok ? "printed: ok" : "printed: " + outcome.problem);
                break;
            }
            default:
                break;
        }
    }
}
