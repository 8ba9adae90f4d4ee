#pragma once
// What a new case and a loaded case do to the case in memory.
namespace quorvale {

struct Session;

// The new-case reset: the case values are cleared and the case is untied from any record.
void clearCase(Session& s);
// A case was read from the file: every line of pages 1 to 4 counts as answered.
void markLoaded(Session& s);

}  // namespace quorvale
