// Faults found by running whole cases, each pinned by the flow that showed it.
#include <gtest/gtest.h>

#include "e2e/flow_scripts.h"
#include "store/store_fixtures.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;

// Enter alone after a refused exemption count passed the field's leftovers (the typed count
// and the refusal text) as "the amount the page drew there", so the count was accepted
// unchecked: a joint return with no persons, or a single filer with none after 9,999,999.
TEST(FaultRegression, EnterAfterARefusedExemptionCountIsCheckedAgain) {
    const struct {
        int status;
        const char* keys;  // typed at line 19
        int refusals;
        const char* shown;
        int column;
    } cases[] = {
        {1, "1{Enter}{Enter}", 2, "At least claim self & spouse ", 49},
        {2, "0{Enter}{Enter}", 2, "At least claim self         ", 52},
        {3, "{Enter}{Enter}", 2, "At least claim self         ", 52},
        {2, "9999999{Enter}{Enter}", 2, "*$2,050 each exemption.", 56},
        {1, "1{Enter}{Enter}{Enter}", 3, "At least claim self & spouse ", 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.keys);
        TempDir dir;
        writeCaseFile({});
        CaseInput in;
        in.status = c.status;
        in.answers = c.status == 1 ? "NNNN" : "NN";
        in.page1 = {"30000", "", "", "", ""};
        const Outcome r = runScript(kToNamePrompt + toPage3End(in) + "{F1}" + c.keys);
        ASSERT_EQ(r.context(), 5000);
        EXPECT_FALSE(r.session->tc.lineEntered[19]);
        EXPECT_EQ(r.session->tc.exemptionPersons, 0);
        EXPECT_EQ(count(r.sounds, "beep"), c.refusals);
        EXPECT_TRUE(showsAt(r.screen(), 4, c.column, c.shown)) << dump(r.screen());
        EXPECT_FALSE(showsAt(r.screen(), 7, 3, "20. Taxable Income")) << "no tax without a count";
    }
}

// The count the page shows is still kept by Enter alone, and a refused one typed over it is
// checked again like any other.
TEST(FaultRegression, TheCountShownIsKeptButNotOnceARefusalCoversIt) {
    TempDir dir;
    writeCaseFile({});
    CaseInput joint;
    joint.status = 1;
    joint.answers = "NNNN";
    joint.page1 = {"30000", "", "", "", ""};
    joint.persons = "2";
    const std::string atEnd = kToNamePrompt + toPage4End(joint);
    const Outcome kept = runScript(atEnd + "{F3}19{Enter}{Enter}");
    EXPECT_EQ(kept.session->tc.exemptionPersons, 2);
    EXPECT_EQ(count(kept.sounds, "beep"), 0);
    EXPECT_TRUE(showsAt(kept.screen(), 4, 17, " 2 times $2,050 equals     $    4,100"));

    const Outcome refused = runScript(atEnd + "{F3}19{Enter}{Esc}1{Enter}{Enter}");
    EXPECT_EQ(count(refused.sounds, "beep"), 2);
    EXPECT_TRUE(showsAt(refused.screen(), 4, 49, "At least claim self & spouse "))
        << dump(refused.screen());
    EXPECT_EQ(refused.session->tc.exemptionPersons, 2);  // the accepted count stays
}

}  // namespace
}  // namespace quorvale::testing
