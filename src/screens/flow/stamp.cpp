#include "screens/flow/stamp.h"

#include "console/console.h"
#include "domain/case_file.h"
#include "screens/flow/session.h"

namespace quorvale {

void makeStamp(Session& s) {
    const Stamp st = stampFor(s.con.date(), s.con.time());
    s.tc.stampDate = st.date;
    s.tc.stampTime = st.time;
}

}  // namespace quorvale
