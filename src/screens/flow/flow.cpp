#include "screens/flow/flow.h"

namespace quorvale {

void goTo(Target target) { throw Transition{target}; }

}  // namespace quorvale
