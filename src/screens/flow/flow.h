#pragma once
// Where the flow of screens goes next. Screens do not nest: a step that does not return ends
// with goTo, which abandons everything down to the main loop, so the stack never grows with
// the transitions.
namespace quorvale {

enum class Screen {
    ProgramStart,
    RestartAll,
    RestartNewCase,
    TitleScreen,  // reached with keepRunning false: ends the program
    StartCase,
    PasswordPrompt,
    Identification,
    FilingStatus,
    AgeBlindness,  // the age and blindness questions of the status in the case
    ListCases,
    LineChange,  // on the page shown, which stays on the screen
    Help,        // detail: the page number 1 to 3
    Page1,
    Page2,
    Page3,
    Page4,
};

// Where a form page is entered.
enum class PageEntry {
    Top,      // from its top
    AskLine,  // at the ask step of the line in `line`
    End,      // at its end-of-page wait
    Redraw,   // pages 2 and 4: drawn again without setting the page up
};

struct Target {
    Screen screen = Screen::ProgramStart;
    PageEntry entry = PageEntry::Top;
    int detail = 0;  // the help page, or the line to ask
};

struct Transition {
    Target target;
};

// The program ends itself.
struct ProgramEnded {};

[[noreturn]] void goTo(Target target);
[[noreturn]] inline void goTo(Screen screen) { goTo(Target{screen}); }
[[noreturn]] inline void goToPage(Screen page, PageEntry entry, int line = 0) {
    goTo(Target{page, entry, line});
}

}  // namespace quorvale
