#include "screens/entry/line_change.h"

#include <string>

#include "console/console.h"
#include "console/number_forms.h"
#include "screens/entry/field_entry.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"

namespace quorvale {
namespace {

// The lines each form page lets the user type again, and the page that owns them.
bool changeable(ScreenContext context, int line, Screen& page) {
    switch (context) {
        case ScreenContext::Page1:
            page = Screen::Page1;
            return line >= 1 && line <= 5;
        case ScreenContext::Page2:
            page = Screen::Page2;
            return line == 7;
        case ScreenContext::Page3:
            page = Screen::Page3;
            return line >= 9 && line <= 17;
        case ScreenContext::Page4:
            page = Screen::Page4;
            return line == 19;
        default:
            return false;
    }
}

// The last step before the jump into the chosen line's ask step.
[[noreturn]] void beginLineReentry(Session& s, Screen page, int line) {
    s.con.screen().setColours(15, 9);
    goToPage(page, PageEntry::AskLine, line);
}

}  // namespace

namespace {

// However the prompt is left (a line chosen, or a function key that goes elsewhere), the number
// typed in it is forgotten: amounts typed afterwards show as typed amounts again.
class PromptNumber {
public:
    explicit PromptNumber(int& number) : number_(number) {}
    ~PromptNumber() { number_ = 0; }
    PromptNumber(const PromptNumber&) = delete;
    PromptNumber& operator=(const PromptNumber&) = delete;

private:
    int& number_;
};

}  // namespace

void changeLine(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    EntryState& e = s.entry;
    const PromptNumber forgotten(e.changeLineNo);
    sc.setCursorVisible(true);
    e.lineChangeUsed = kLineChangeUsed;
    for (;;) {
        e.fieldRow = 23;
        sc.at(23, 1).repeat(' ', 79, true);
        sc.colours(9, 7).at(23, 1).write("                           <Enter> Line No.");
        sc.write("   ").writeLine("       of amount to change       ");
        enterAmount(s, FieldUse::Prompt);
        sc.at(23, 1).repeat(' ', 40, true);
        e.changeLineNo = toInt32(leadingNumber(e.fieldText));
        if (e.changeLineNo < 1 || e.changeLineNo > 19) {
            s.con.beep();
            continue;
        }
        sc.colours(9, 0, 0).at(23, 1).write("If you are sure, hit <Esc> to erase No.");
        sc.write(plainNumber(static_cast<float>(e.changeLineNo)));
        sc.writeLine("and type new number. <F1> CANCELS    ");
        Screen page = Screen::Page1;
        if (!changeable(s.run.screenContext, e.changeLineNo, page)) {
            sc.at(23, 1).repeat(' ', 79, true);
            s.con.beep();
            continue;
        }
        if (page == Screen::Page1 || page == Screen::Page2) {
            // Lines 9 and 16 follow from line 8: page 3 shows them instead of asking.
            s.tc.lineEntered[9] = true;
            s.tc.lineEntered[16] = true;
        }
        beginLineReentry(s, page, e.changeLineNo);
    }
}

}  // namespace quorvale
