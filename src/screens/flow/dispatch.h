#pragma once
// The way from a prompt to the function-key dispatcher. Every prompt that ends on a function key
// or Alt-P hands the key on; the dispatcher itself (the command table) stands above the screens,
// and the program installs it in the session before the flow starts.
namespace quorvale {

struct Session;

using KeyDispatcher = void (*)(Session&);

// Hands run.endingKey to the dispatcher, which sounds the key's tone, then moves the flow on or
// runs a step and returns.
void handKeyToDispatcher(Session& s);

}  // namespace quorvale
