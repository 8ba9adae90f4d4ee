#pragma once
// F3: go back to a line of the page shown and type its amount again.
namespace quorvale {

struct Session;

[[noreturn]] void changeLine(Session& s);

}  // namespace quorvale
