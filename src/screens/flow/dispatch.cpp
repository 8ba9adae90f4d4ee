#include "screens/flow/dispatch.h"

#include <stdexcept>

#include "screens/flow/session.h"

namespace quorvale {

void handKeyToDispatcher(Session& s) {
    if (!s.dispatcher) throw std::logic_error("no key dispatcher is installed");
    s.dispatcher(s);
}

}  // namespace quorvale
