#pragma once
// What the four form pages share: the header and bottom bar, the line step, the end-of-page wait.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "screens/flow/flow.h"
#include "screens/flow/screen_context.h"

namespace quorvale {

struct Session;
struct TaxCase;

// One typed line of a form page. The hooks are the line's own rules; any may be absent.
struct FormLine {
    using Hook = void (*)(Session&);
    int number = 0;
    int row = 0;
    std::string_view label;
    float TaxCase::*value = nullptr;  // where the amount read from the field goes
    Hook beforeEntry = nullptr;
    // Right after the amount is stored, before a worksheet line leaves for its page's top.
    Hook atEntry = nullptr;
    Hook beforeShow = nullptr;
    float TaxCase::*shown = nullptr;  // the amount the line shows, when it is not `value`
    Hook afterShow = nullptr;
    // The entry was left for another screen or the line change: what it drew for itself goes.
    Hook abandoned = nullptr;
};

// What every form page sets first: its screen context, white on blue, the amount column and the
// cursor shown while its lines are asked.
void setUpFormPage(Session& s, ScreenContext page);

// Clears the screen, draws the frame, the function-key bar, the stamp, the page number, the
// case heading and the notes banner.
void drawFormHeader(Session& s);

// Whether the last entry ended with Enter on a field showing exactly `drawn`, the text the page
// drew at the field's first column: Enter then keeps the amount it stands for.
bool fieldShowsDrawn(const Session& s, const std::string& drawn);

// The line step: an answered line is shown, an unanswered one asked. A line whose amount came
// back from a worksheet leaves for `afterWorksheet` (the page drawn again from its top).
void workLine(Session& s, const FormLine& line, Target afterWorksheet);
// The ask step, also entered directly by the line change; ends in the show step.
void askLine(Session& s, const FormLine& line, Target afterWorksheet);
void showLine(Session& s, const FormLine& line);

// Enters a page of typed lines (pages 1 and 3): at a line's ask step, after which the page
// works down from the next line (`workFrom` with its index); at its end-of-page wait; or from
// its top (also for a line that is not on the page). Neither step returns.
[[noreturn]] void enterLinePage(Session& s, std::span<const FormLine> lines, const Target& top,
                                PageEntry entry, int line, void (*drawFromTop)(Session&),
                                void (*workFrom)(Session&, std::size_t));

// The end-of-page wait of pages 1 to 3: a function key goes to the dispatcher, which turns the
// page or runs its command; any key it leaves alone brings the wait back.
[[noreturn]] void waitAtPageEnd(Session& s);
// Page 4's form of the wait: returns true when Enter ended it, false when the dispatcher came
// back from the key that ended it.
bool waitAtPage4End(Session& s);

}  // namespace quorvale
