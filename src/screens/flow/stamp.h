#pragma once
// The stamp of the case in memory: when it was created or changed.
namespace quorvale {

struct Session;

// Sets stampDate and stampTime of the case from the console's clock.
void makeStamp(Session& s);

}  // namespace quorvale
