#pragma once
// The small screen helpers every screen shares: the three framed boxes and the two pauses.
namespace quorvale {

struct Session;

void drawPageFrame(Session& s);
void drawPasswordFrame(Session& s);
void drawInfoFrame(Session& s);

void discardTypeAhead(Session& s);
// The "Press A  <Key>" pause; on return the screen is cleared and the cursor at row 3, col 1.
void pressAnyKey(Session& s);

}  // namespace quorvale
