#include "screens/help/help.h"

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "screens/entry/field_entry.h"
#include "screens/entry/key_profiles.h"
#include "screens/flow/commands.h"
#include "screens/flow/dispatch.h"
#include "screens/flow/session.h"

namespace quorvale {
namespace {

// A heading in reverse video with its first text line beside it, then the further lines from
// column 1 below, each ended by a line end.
struct Section {
    int row;
    std::string_view heading;
    std::vector<std::string_view> lines;
};

void drawSection(ScreenBuffer& sc, const Section& section) {
    sc.colours(0, 7).at(section.row, 6).write(section.heading);
    sc.setColours(15, 9);
    for (std::string_view line : section.lines) sc.writeLine(line);
}

void drawTitle(ScreenBuffer& sc, std::string_view pageText) {
    sc.colours(0, 7).at(1, 25).write("   HELP   ");
    sc.colours(15, 9).writeLine(pageText);
}

// The footer of pages 2 and 3: forward and back.
void drawTwoKeyFooter(ScreenBuffer& sc) {
    sc.colours(25, 2).at(25, 20).write(functionKey(keys::kF1).label);
    sc.colours(9, 2).write("  to continue. ");
    sc.colours(25, 4).write(functionKey(keys::kF2).label);
    sc.colours(9, 4).write(" for prior page.");
    sc.setColours(15, 9, 9);
}

// Waits for F1 or F2 and hands it to the dispatcher, which turns the page or leaves help.
[[noreturn]] void helpKeyWait(Session& s) {
    EntryState& e = s.entry;
    for (;;) {
        e.activeProfile = 1;
        e.profiles[1] = profiles::kHelpPage;
        e.fieldRow = 23;
        e.fieldColumn = 1;
        readKey(s);
        s.run.endingKey = e.lastKey;
        s.run.endingKeyCode = e.lastKeyCode;
        if (s.run.helpPage == kHelpPage1 && e.lastKeyCode == keys::kF2) {
            // There is no page before page 1: the key only sounds.
            s.con.tone(functionKey(keys::kF2).toneHz, kKeyToneTicks);
            continue;
        }
        handKeyToDispatcher(s);
    }
}

[[noreturn]] void showHelpPage1(Session& s) {
    static const Section kSections[] = {
        {3,
         " SETTING UP THE PASSWORD ",
         {"  If you are running 'Quorvale' for the first",
          "     time ( this computer )  simply hit the  <Enter>  key when prompted for",
          "     the password.   You will then be prompted  through the rest of the set",
          "     up routine.  A password is needed only to access 'SAVED' data."}},
        {8,
         " Quorvale IS 'PROMPT DRIVEN' ",
         {"  Users are prompted to take an action at",
          "     each screen by either flashing characters  or a reverse video message."}},
        {11,
         " NAVIGATING THE PROGRAM ",
         {"  At the bottom of pages 1 thru 4,the Function",
          "     Keys <F1> to <F8> are identified.  Use <F1> and <F2> to flip pages.   "}},
        {14,
         " INPUTTING MARITAL STATUS & AGE/BLINDNESS DATA ",
         {"  Key in this data care-",
          "     fully.  Correct an error by continuing and then hitting  <F7> to redo."}},
        {17,
         " TYPING IN AMOUNTS ",
         {"  Simply type in the numbers and appropriate spaces",
          "     and commas  are automatically inserted  after you hit  <Enter>.    Hit",
          "     either  <Esc> or <BkSpc> to erase wrong input before hitting  <Enter>."}},
        {21,
         " TO CHANGE A LINE AMOUNT ",
         {"  Hit <F3> and proceed as prompted. Hit <Esc>",
          "     to erase unwanted amounts before changing.  Totals adjust accordingly."}},
    };
    ScreenBuffer& sc = s.con.screen();
    s.run.helpPage = kHelpPage1;
    s.run.cursorShown = false;
    sc.at(1, 1);
    sc.setColours(15, 9, 9);
    sc.clear();
    sc.setCursorVisible(false);
    drawTitle(sc, " Page 1 of 3 Pages   ");
    for (const Section& section : kSections) drawSection(sc, section);
    sc.lineEnd();
    sc.colours(25, 2).at(25, 20).write(functionKey(keys::kF1).label);
    sc.colours(9, 2).write(" to Continue.");
    sc.setColours(15, 9, 9);
    helpKeyWait(s);
}

[[noreturn]] void showHelpPage2(Session& s) {
    static const Section kSections[] = {
        {2,
         " USING A WORKSHEET ",
         {"  Go to a WorkSheet by hitting <F4> at the line for",
          "     which you need it.  When using a WorkSheet, to change a line amount on",
          "     a finished page,  you must first hit <F3>  to specify the correct line",
          "     number.  WorkSheet totals will then be carried forward and page totals",
          "     adjusted accordingly.  Use the <PrtSc> key  to save WorkSheet/details."}},
        {8,
         " RETRIEVING & UPDATING SAVED CASES ",
         {"  Do this by pressing the <F10> key",
          "     after having entered the correct password.  A list of all 'SAVED' case",
          "     studies will be displayed, for retrieval, by record number.   Remember",
          "     if a WorkSheet is required,  to change a line on a RETRIEVED case, you",
          "     must FIRST hit <F3>, to specify a line number,  prior to accessing the",
          "     WorkSheet, so that totals will be carried forward to the correct line."}},
        {15,
         " DATA FILE CREATED ",
         {" Quorvale   creats a data file 'TAXCASES'. Do not",
          "     save more than  200 case studies  per data file.  Each 'TAXCASES' file",
          "     also contains  an encrypted version  of its password.   To de-activate",
          "     the data file, go to DOS and rename it.  To set up a new data file and",
          "     password, simply run Quorvale.    To re-activate  an old file,  put it",
          "     in the Quorvale directory,  and restore the 'TAXCASES' name."}},
    };
    ScreenBuffer& sc = s.con.screen();
    s.run.helpPage = kHelpPage2;
    s.run.cursorShown = false;
    sc.clear();
    drawSection(sc, kSections[0]);
    sc.lineEnd();
    drawSection(sc, kSections[1]);
    drawSection(sc, kSections[2]);
    sc.colours(7, 0).at(22, 6).write("  HARD COPY ");
    sc.colours(0, 7).writeLine("  Hit <Alt-P> to print Pages 1 thru 4 on an  8.5 X 11 inch ");
    sc.setColours(15, 9, 9);
    sc.colours(0, 7).at(23, 6).writeLine(
        "  sheet.  Do this at Page 4, after the Estimated Tax is computed.      ");
    sc.setColours(15, 9, 9);
    drawTwoKeyFooter(sc);
    drawTitle(sc, " Cont'd Page 2 of 3 pages");
    sc.at(1, 1);
    sc.setColours(15, 9, 0);
    helpKeyWait(s);
}

[[noreturn]] void showHelpPage3(Session& s) {
    // Rows 3 to 20: how the program may be passed on; headings in reverse video, text below.
    struct PolicyRow {
        int row;
        bool heading;
        std::string_view text;
    };
    static constexpr PolicyRow kPolicy[] = {
        {3, true, " DISTRIBUTION POLICY "},
        {4, false, "Quorvale is distributed freely.  You may copy it and give it away, as"},
        {5, false, "long as every file goes with it, complete and unchanged, this notice too."},
        {7, true, " YOU MAY "},
        {8, false, "Make copies for yourself, your family, your friends and your clients;"},
        {9, false, "place it on a bulletin board or in a user group library; charge a disk"},
        {10, false, "fee of no more than $10 to cover the disk, the copying and the postage."},
        {12, true, " YOU MAY NOT "},
        {13, false, "Sell the program, or sell it as part of another product; change it; or"},
        {14, false, "remove the names of Orvinda and the authors, the disclaimer or this page."},
        {16, true, " NO WARRANTY "},
        {17, false, "The program is provided as it is, without warranty of any kind.  The risk"},
        {18, false, "of relying on its estimates is the user's alone.  Check every figure with"},
        {19, false, "the official 1990 forms and instructions, or with a professional, before"},
        {20, false, "you file a return.  Orvinda and the authors accept no liability for it."},
    };
    ScreenBuffer& sc = s.con.screen();
    s.run.helpPage = kHelpPage3;
    s.run.cursorShown = false;
    sc.clear();
    for (const PolicyRow& line : kPolicy) {
        if (line.heading) {
            sc.colours(0, 7).at(line.row, 5).write(line.text);
        } else {
            sc.colours(15, 9).at(line.row, 5).write(line.text);
        }
    }
    sc.setColours(15, 9);
    drawTwoKeyFooter(sc);
    drawTitle(sc, " Cont'd Page 3 of 3 pages   ");
    sc.at(1, 1);
    sc.setColours(15, 9, 0);
    helpKeyWait(s);
}

}  // namespace

void showHelpPage(Session& s, int page) {
    if (page == 2) showHelpPage2(s);
    if (page == 3) showHelpPage3(s);
    showHelpPage1(s);
}

void showDisclaimer(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.clear();
    sc.setColours(15, 9, 9);
    sc.setCursorVisible(false);
    const std::string rule(21, static_cast<char>(205));
    const std::string bar(1, static_cast<char>(179));
    sc.at(3, 28).write(std::string(1, static_cast<char>(213)) + rule + static_cast<char>(184));
    const char* box[] = {"      Quorvale       ", "    Version__3.1     ", "   1990  Tax Year    "};
    for (int i = 0; i < 3; ++i) sc.at(4 + i, 28).write(bar + box[i] + bar);
    sc.at(7, 28).write(std::string(1, static_cast<char>(212)) + rule + static_cast<char>(190));
    static constexpr std::string_view kText[] = {
        "    This computer software  is designed  to provide assistance  in predicting",
        "    one's U.S Income Tax Liability.  It is distributed with the understanding",
        "    that Orvinda and the authors are not engaged in rendering legal, accoun-",
        "    ting or other professional services to any user of this software.  If the",
        "    user requires legal  or expert assistance  then it should be sought  from",
        "    competetent professionals in those fields. ",
        "",
        "    Every effort has been made to produce a timely accurate and authoritative",
        "    computer software  program.   However,  Orvinda  and the authors  do not",
        "    assume  any legal responsibility  for the accuracy of the text or for any",
        "    of the computations produced by this software.",
    };
    sc.setColours(15, 9, 9);
    sc.at(9, 1);
    for (std::string_view line : kText) sc.writeLine(line);
    sc.colours(31, 9, 9).at(21, 22).write("PRESS");
    sc.colours(15, 9).writeLine(" Any Key And Go To HELP Screens");
    s.con.waitKey();
    sc.setColours(15, 0, 0);
}

}  // namespace quorvale
