#pragma once
// Reading keys through the input profiles, and editing fields in place on the screen.
namespace quorvale {

struct Session;
struct InputProfile;

// What an amount entry is for: a form line (F4 opens its worksheet), or another prompt (the
// worksheet and, off the form pages, the line change have nothing to work on there).
enum class FieldUse { Line, Prompt };

// Waits for one key that the active profile accepts; every other key beeps.
void readKey(Session& s);
// Edits the field at fieldRow, fieldColumn, fieldWidth; leaves fieldText and endingKey.
void editField(Session& s);
// Loads the amount profile and geometry for the screen context, edits the field, and hands a
// function key that ended the entry to the key dispatcher.
void enterAmount(Session& s, FieldUse use = FieldUse::Prompt);

// The profile row that readKey applies.
InputProfile& activeProfile(Session& s);

}  // namespace quorvale
