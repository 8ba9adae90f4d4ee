#pragma once
// The function-key dispatcher: every prompt that ends on a function key or Alt-P hands the key
// here. It sounds the key's tone, then moves the flow on or runs a step and returns.
namespace quorvale {

struct Session;

// The key is in run.endingKey.
void dispatchKey(Session& s);

}  // namespace quorvale
