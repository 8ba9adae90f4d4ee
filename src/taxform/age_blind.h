#pragma once
// The age and blindness questions that follow the filing status; they go on to page 1.
namespace quorvale {

struct Session;

[[noreturn]] void askAgeBlindIncrease(Session& s);

}  // namespace quorvale
