#pragma once
// The three help pages, the disclaimer and the information panel of the title screen.
namespace quorvale {

struct Session;

// Draws help page 1, 2 or 3 and waits for F1 or F2, which go to the key dispatcher.
[[noreturn]] void showHelpPage(Session& s, int page);
// Draws the disclaimer and returns after any key.
void showDisclaimer(Session& s);
// Draws the panel about free tax publications on the right half of the title screen.
void showInformationPanel(Session& s);

}  // namespace quorvale
