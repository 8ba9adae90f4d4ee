#include "screens/entry/field_entry.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "screens/entry/key_profiles.h"
#include "screens/flow/dispatch.h"
#include "screens/flow/session.h"

namespace quorvale {
namespace {

bool inRange(int code, int low, int high) {
    if (low == 0 && high == 0) return false;  // both 0: no range
    return code >= low && code <= high;
}

bool listed(std::string_view list, int code) {
    return list.find(static_cast<char>(code)) != std::string_view::npos;
}

int context(const Session& s) { return code(s.run.screenContext); }

// The editor's working values; the text itself lives on the screen.
struct Editor {
    Session& s;
    ScreenBuffer& sc;
    int fieldEndColumn;
    int lastTextColumn = 0;
    bool edited = false;

    int& cursorColumn() { return s.entry.cursorColumn; }
    int row() const { return s.entry.fieldRow; }
    int start() const { return s.entry.fieldColumn; }
    int width() const { return s.entry.fieldWidth; }

    void placeAtStart() { sc.at(row(), start()); }

    // measureField: the text already shown in the field.
    void measure() {
        lastTextColumn = fieldEndColumn;
        while (lastTextColumn >= start() && sc.charAt(row(), lastTextColumn) == ' ')
            --lastTextColumn;
    }

    std::string columns(int from, int to) const {
        std::string text;
        for (int c = from; c <= to; ++c) text.push_back(static_cast<char>(sc.charAt(row(), c)));
        return text;
    }

    // readFieldFromScreen: the parts left and right of the editor's column.
    void read(std::string& left, std::string& right) {
        sc.setCursorVisible(false);
        if (s.run.cursorShown) sc.setCursorVisible(true);
        left.clear(), right.clear();
        if (lastTextColumn == 0) return;
        left = columns(start(), cursorColumn() - 1);
        right = columns(cursorColumn(), lastTextColumn);
    }

    void spaces(int count, bool lineEnd) {
        placeAtStart();
        sc.repeat(' ', count, lineEnd);
    }
    void bar(int count, int fg, int bg, bool lineEnd) {
        placeAtStart();
        sc.setColours(fg, bg);
        sc.repeat(' ', count, lineEnd);
    }

    enum class Blanking { Erase, Backspace, Overflow };

    // The blanking of the field display, by screen context.
    void blank(Blanking why) {
        const int w = width();
        switch (context(s)) {
            case code(ScreenContext::Identification):
            case code(ScreenContext::SsnEntry): {
                spaces(w, true);
                const int shorter = why != Blanking::Overflow                           ? 1
                                    : context(s) == code(ScreenContext::Identification) ? 2
                                                                                        : 3;
                bar(w - shorter, 7, 0, true);
                break;
            }
            case code(ScreenContext::PasswordEntry):
                if (why == Blanking::Backspace) break;
                spaces(w, true);
                if (why == Blanking::Erase) bar(w, 0, 0, true);
                break;
            default:
                if (why == Blanking::Backspace) break;
                if (why == Blanking::Overflow) {
                    spaces(w, false);
                } else if (s.entry.lineChangeUsed == kLineChangeUsed && w == 8) {
                    bar(9, 0, 7, false);
                    sc.setColours(15, 9);
                } else {
                    spaces(w + 2, false);
                }
                break;
        }
        placeAtStart();
    }

    void erase(Blanking why) {
        placeAtStart();
        blank(why);
        lastTextColumn = 0;
        cursorColumn() = start();
        placeAtStart();
    }

    void type(std::uint8_t ch) {
        edited = true;
        if (context(s) == code(ScreenContext::PasswordEntry)) {
            sc.write(std::string(1, static_cast<char>(ch)));
        } else {
            sc.setColours(0, 7);
            sc.write(std::string(1, static_cast<char>(ch)));
            sc.setColours(15, 9);
        }
        if (lastTextColumn < cursorColumn()) lastTextColumn = cursorColumn();
        if (cursorColumn() < fieldEndColumn) ++cursorColumn();
        if (cursorColumn() >= fieldEndColumn) {
            // clearFieldAfterOverflow; the next accepted key is swallowed.
            erase(Blanking::Overflow);
            s.con.beep();
            readKey(s);
        }
    }

    void backspace() {
        if (lastTextColumn < start()) {
            s.con.beep();
            return;
        }
        edited = true;
        std::string left, right;
        read(left, right);
        if (cursorColumn() != start()) {
            --cursorColumn();
            sc.at(sc.cursorRow(), std::max(1, sc.cursorColumn() - 1));
            sc.write(right + " ");
        } else {
            sc.write(right);
        }
        sc.at(row(), cursorColumn());
        --lastTextColumn;
        if (context(s) == code(ScreenContext::Identification) ||
            context(s) == code(ScreenContext::SsnEntry))
            erase(Blanking::Backspace);
    }
};

}  // namespace

InputProfile& activeProfile(Session& s) {
    int row = s.entry.activeProfile;
    if (row < 0 || row >= static_cast<int>(s.entry.profiles.size())) row = 1;
    return s.entry.profiles[row];
}

void readKey(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    EntryState& e = s.entry;
    for (;;) {
        const Key key = s.con.waitKey();
        if (context(s) == code(ScreenContext::SsnEntry)) {
            // The number field writes its own dashes after three and after five digits.
            if (e.cursorColumn == e.fieldColumn + 3) {
                sc.write("-");
                e.cursorColumn = e.fieldColumn + 4;
            }
            if (e.cursorColumn == e.fieldColumn + 6) {
                sc.write("-");
                e.cursorColumn = e.fieldColumn + 7;
            }
        }
        const InputProfile& p = activeProfile(s);
        int keyCode = key.code;
        bool accepted = false;
        if (key.extended) {
            accepted = inRange(keyCode, p.lowScan, p.highScan) || listed(p.extraScans, keyCode);
        } else {
            accepted = inRange(keyCode, p.lowChar, p.highChar) || listed(p.allowedChars, keyCode);
            // a to z, and the letters above 127 whose capitals the code page has.
            if (accepted && p.foldUpper)
                keyCode = cp437::toUpper(static_cast<std::uint8_t>(keyCode));
        }
        if (!accepted) {
            s.con.beep();
            continue;
        }
        e.lastKeyExtended = key.extended;
        e.lastKeyCode = keyCode;
        e.lastKey = std::string(1, static_cast<char>(keyCode));
        return;
    }
}

void editField(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    EntryState& e = s.entry;
    e.fieldText.clear();
    s.run.endingKey.clear();
    Editor ed{s, sc, e.fieldColumn + e.fieldWidth};
    e.cursorColumn = e.fieldColumn;
    ed.measure();
    const bool startedWithText = ed.lastTextColumn >= e.fieldColumn;
    sc.at(e.fieldRow, e.fieldColumn);
    sc.setCursorVisible(s.run.cursorShown);
    for (bool done = false; !done;) {
        readKey(s);
        const int k = e.lastKeyCode;
        if (e.lastKeyExtended) {
            s.run.endingKey = e.lastKey;
            done = true;
            continue;
        }
        if (k == '-') ++e.cursorColumn;  // a minus sign takes two positions
        if (k == keys::kEnter) {
            done = true;
        } else if (k == keys::kBackspace) {
            ed.backspace();
        } else if (k == keys::kEsc) {
            ed.edited = true;
            ed.erase(Editor::Blanking::Erase);
        } else if (k < 32) {
            s.run.endingKey = e.lastKey;
            done = true;
        } else {
            ed.type(static_cast<std::uint8_t>(k));
        }
    }
    std::string left, right;
    ed.read(left, right);
    e.fieldText = left + right;
    e.fieldUnchanged = startedWithText && !ed.edited && s.run.endingKey.empty();
    if (isFormPage(s.run.screenContext)) {
        sc.setColours(15, 9, 9);
        sc.at(23, 1).repeat(' ', 80);
    }
}

void enterAmount(Session& s, FieldUse use) {
    ScreenBuffer& sc = s.con.screen();
    EntryState& e = s.entry;
    const int ctx = context(s);
    if (ctx == code(ScreenContext::PasswordEntry)) {
        sc.setColours(0, 0, 0);
    } else {
        sc.setColours(14, 9, 9);
    }
    e.activeProfile = 1;
    e.fieldColumn = 45;
    e.fieldWidth = 8;
    const bool line = use == FieldUse::Line;
    switch (ctx) {
        case code(ScreenContext::CaseStart):
            e.fieldColumn = 13;
            e.profiles[1] = line ? profiles::kTextLine : profiles::kTextPrompt;
            break;
        case code(ScreenContext::Identification):
            e.fieldColumn = 13, e.fieldWidth = 28;
            if (s.run.passwordOk)
                e.profiles[1] =
                    line ? profiles::kNameLineWithCases : profiles::kNamePromptWithCases;
            else
                e.profiles[1] = line ? profiles::kTextLine : profiles::kTextPrompt;
            break;
        case code(ScreenContext::PasswordEntry):
            e.fieldColumn = 36, e.fieldWidth = 9;
            e.profiles[1] = line ? profiles::kPasswordLine : profiles::kPasswordPrompt;
            break;
        default:
            // Only a form line has a worksheet, and only a form page has lines to change.
            e.profiles[1] = line                              ? profiles::kAmountLine
                            : isFormPage(s.run.screenContext) ? profiles::kAmountPromptOnPage
                                                              : profiles::kAmountPrompt;
            break;
    }
    sc.setCursorVisible(false);
    editField(s);
    sc.setColours(14, 9, 9);
    if (!s.run.endingKey.empty()) handKeyToDispatcher(s);
    if (e.changeLineNo >= 1) sc.setColours(0, 7);
}

}  // namespace quorvale
