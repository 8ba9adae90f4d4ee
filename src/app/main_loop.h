#pragma once
// The main loop: runs the current target until the program ends; a screen that leaves for
// another throws its transition (core/flow.h), which only this loop catches.
#include "screens/flow/flow.h"

namespace quorvale {

struct Session;

// Runs the flow of screens from the program start (or from `start`, for tests and tools that
// prepare a case first) until the program ends or the key script runs out. Installs the
// function-key dispatcher in the session first.
void runFlow(Session& s);
void runFlow(Session& s, Target start);

}  // namespace quorvale
