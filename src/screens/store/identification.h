#pragma once
// Every case begins here: the taxpayer's name and number, the confirmation, the filing status.
namespace quorvale {

struct Session;
struct TaxCase;

[[noreturn]] void showIdentification(Session& s);
[[noreturn]] void confirmCase(Session& s);
[[noreturn]] void chooseFilingStatus(Session& s);
// Sets the label of the form pages for a status 1 to 4 after identification or loading.
void statusLabelAfterLoad(Session& s);
void statusLabelAfterLoad(TaxCase& tc);

}  // namespace quorvale
