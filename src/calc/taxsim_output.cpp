#include "calc/taxsim_output.h"

#include <algorithm>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "calc/number_field.h"

namespace quorvale::taxsim {
namespace {

// The writers of one output row put their characters at p and return the end.
char* putText(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

char* putWhole(char* p, double x) {
    return std::to_chars(p, p + 24, static_cast<long long>(x)).ptr;
}

// "00" to "99", for the cents of an amount.
constexpr auto kPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

constexpr unsigned long long kTens[] = {1,
                                        10,
                                        100,
                                        1000,
                                        10000,
                                        100000,
                                        1000000,
                                        10000000,
                                        100000000,
                                        1000000000,
                                        10000000000,
                                        100000000000,
                                        1000000000000,
                                        10000000000000,
                                        100000000000000,
                                        1000000000000000,
                                        10000000000000000,
                                        100000000000000000,
                                        1000000000000000000};

// A whole number below 10^18 in decimal digits: its length from its highest bit, then two
// digits at a time from the last.
[[gnu::always_inline]] inline char* putDollars(char* p, unsigned long long w) {
    if (w < 10) {
        *p = static_cast<char>('0' + w);
        return p + 1;
    }
    // Digits of a number of b bits: (b * 1233) >> 12 or one more.
    const int bits = 64 - __builtin_clzll(w);
    int length = (bits * 1233) >> 12;
    length += w >= kTens[length];
    char* const end = p + length;
    char* d = end;
    while (w >= 100) {
        d -= 2;
        std::memcpy(d, &kPairs[2 * (w % 100)], 2);
        w /= 100;
    }
    if (w >= 10) {
        std::memcpy(d - 2, &kPairs[2 * w], 2);
    } else {
        d[-1] = static_cast<char>('0' + w);
    }
    return end;
}

// A whole number below 10^8 as its 8 digits (leading zeros), the first in the lowest byte: split
// in two halves of 4 digits, each half in two of 2, each of those in two digits, all lanes at
// once (a division by 100 or 10 as a multiplication and shift, exact below 10,000 and 100).
[[gnu::always_inline]] inline std::uint64_t eightDigits(std::uint64_t n) {
    const std::uint64_t high = n / 10000, low = n % 10000;
    std::uint64_t x = high | (low << 32);
    const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Fu;
    x = hundreds | ((x - hundreds * 100) << 16);
    const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Fu;
    x = tens | ((x - tens * 10) << 8);
    return x + 0x3030303030303030u;
}

// Two decimals, halves of a cent away from zero; never -0.00.
[[gnu::always_inline]] inline char* amountAt(char* p, double x) {
    if (x == 0) return putText(p, "0.00");  // many columns of a row are 0
    if (!(std::fabs(x) < 1e15))  // beyond what the input allows; written in full all the same
        return std::to_chars(p, p + 48, x, std::chars_format::scientific, 6).ptr;
    const double scaled = x < 0 ? x * -100 + 0.5 : x * 100 + 0.5;
    // Below 2^63 here: through the signed type, the same whole number, without the unsigned
    // conversion's test of the top bit.
    const auto c = static_cast<unsigned long long>(static_cast<long long>(scaled));
    if (x < 0 && c > 0) *p++ = '-';
    const unsigned long long dollars = c / 100;
    if (dollars < 100000000) {
        // All 8 digits written, the leading zeros left out by a shift; the bytes after the
        // number's are written over next.
        const int bits = 64 - __builtin_clzll(dollars | 1);
        int length = (bits * 1233) >> 12;
        length += dollars >= kTens[length];
        length += length == 0;
        const std::uint64_t digits = eightDigits(dollars) >> (8 * (8 - length));
        std::memcpy(p, &digits, 8);
        p += length;
    } else {
        p = putDollars(p, dollars);
    }
    *p++ = '.';
    std::memcpy(p, &kPairs[2 * (c % 100)], 2);
    return p + 2;
}

constexpr char kBasicHeader[] = "taxsimid,year,state,fiitax,siitax,fica,frate,srate,ficar,tfica";
// The reference's full column set (idtl 2), in its order: its basic columns, credits, v10 to
// v41, staxbc, v42 to v45.
constexpr char kDetailHeader[] =
    ",credits,v10,v11,v12,v13,v14,v15,v16,v17,v18,v19,v20,v21,v22,v23,v24,v25,v26,v27,v28,v29,"
    "v30,v31,v32,v33,v34,v35,v36,v37,v38,v39,v40,v41,staxbc,v42,v43,v44,v45";

// The values of the idtl 2 columns after tfica: 0 for those with no meaning for 1990 (state
// tax, later credits and taxes).
std::array<double, 21> detailValues(const Results& r) {
    return {r.credits, r.v10, r.v11, r.v12, r.v13, r.v14, 0,     0,     r.v17, r.v18, r.v19,
            r.v20,     0,     0,     0,     r.v24, r.v25, r.v26, r.v27, r.v28, r.v29};
}
// v30 to v41, staxbc and v42 to v45.
constexpr std::string_view kDetailZeros =
    ",0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00";
static_assert(kDetailZeros.size() == 17 * 5);

// The text report of idtl 5: the reference's layout of numbered lines, a label and the amounts
// right-aligned, the federal calculation with the return as given (Base) and with one dollar
// more of the income the marginal rates are taken for (+$1).
std::string amountText(double x) {
    char buf[64];
    return std::string(buf, amountAt(buf, x));
}
void reportLine(std::string& out, int number, std::string_view label,
                std::initializer_list<std::string> values) {
    char head[64];
    if (number > 0)
        std::snprintf(head, sizeof head, "%6d. ", number);
    else
        std::snprintf(head, sizeof head, "%8s", "");
    out += head;
    std::string text(label);
    if (text.size() < 30) text.append(30 - text.size(), ' ');
    out += text;
    for (const std::string& v : values) {
        if (v.size() < 13) out.append(13 - v.size(), ' ');
        out += v;
    }
    out += '\n';
}
void reportAmounts(std::string& out, int number, std::string_view label, double base, double more) {
    reportLine(out, number, label, {amountText(base), amountText(more)});
}

std::string_view mtrWords(double mtr) {
    switch (static_cast<int>(mtr)) {
        case 0:
            return "No marginal rate computed.";
        case 11:
            return "Marginal tax rate wrt overall earnings.";
        case 12:
            return "Marginal tax rate wrt dividends.";
        case 14:
            return "Marginal tax rate wrt interest received.";
        case 17:
            return "Marginal tax rate wrt other property income.";
        case 56:
            return "Marginal tax rate wrt mortgage interest.";
        case 66:
            return "Marginal tax rate wrt other itemized deductions.";
        case 70:
            return "Marginal tax rate wrt long term gains.";
        case 86:
            return "Marginal tax rate wrt spouse earnings.";
        default:
            return "Marginal tax rate wrt taxpayer earnings.";
    }
}

std::string_view maritalWords(double mstat) {
    switch (static_cast<int>(mstat)) {
        case 2:
            return "Joint";
        case 3:
            return "Head of Household";
        case 6:
            return "Separate";
        default:
            return "Single";
    }
}

}  // namespace

std::string_view outputHeader(bool detail) {
    static const std::string basic = std::string(kBasicHeader) + "\r\n";
    static const std::string full = std::string(kBasicHeader) + kDetailHeader + "\r\n";
    return detail ? full : basic;
}

const std::vector<std::string>& outputColumns(bool detail) {
    static const auto split = [](std::string_view text) {
        std::vector<std::string> names;
        while (!text.empty()) {
            const std::size_t comma = text.find(',');
            names.emplace_back(text.substr(0, comma));
            text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        }
        return names;
    };
    static const std::vector<std::string> basic = split(kBasicHeader);
    static const std::vector<std::string> full = split(std::string(kBasicHeader) + kDetailHeader);
    return detail ? full : basic;
}

double shownAmount(double x) {
    if (x == 0 || !(std::fabs(x) < 1e15)) return x == 0 ? 0 : x;
    const double scaled = x < 0 ? x * -100 + 0.5 : x * 100 + 0.5;
    const auto c = static_cast<unsigned long long>(scaled);
    if (c == 0) return 0;
    const double cents = static_cast<double>(c) / 100;
    return x < 0 ? -cents : cents;
}

void outputValues(const Row& row, const Results& r, bool detail, double* out) {
    const double basic[] = {static_cast<double>(static_cast<long long>(row[TaxsimId])),
                            1990,
                            0,
                            shownAmount(r.fiitax),
                            0,
                            shownAmount(r.fica),
                            shownAmount(r.frate),
                            0,
                            shownAmount(r.ficar),
                            shownAmount(r.tfica)};
    std::memcpy(out, basic, sizeof basic);
    if (!detail) return;
    out += std::size(basic);
    for (double v : detailValues(r)) *out++ = shownAmount(v);
    for (int i = 0; i < 17; ++i) *out++ = 0;
}

char* putAmount(char* p, double x) { return amountAt(p, x); }

char* putOutputRow(char* line, const Row& row, const Results& r, bool detail) {
    char* p = putWhole(line, row[TaxsimId]);
    p = putText(p, ",1990,0,");
    p = amountAt(p, r.fiitax);
    p = putText(p, ",0.00,");
    p = amountAt(p, r.fica);
    *p++ = ',';
    p = amountAt(p, r.frate);
    p = putText(p, ",0.00,");
    p = amountAt(p, r.ficar);
    *p++ = ',';
    p = amountAt(p, r.tfica);
    if (detail) {
        for (double v : detailValues(r)) {
            *p++ = ',';
            p = amountAt(p, v);
        }
        p = putText(p, kDetailZeros);
    }
    return putText(p, "\r\n");
}

void appendOutputRow(std::string& out, const Row& row, const Results& r, bool detail) {
    char line[kOutputRowBytes];
    out.append(line, putOutputRow(line, row, r, detail));
}

Results dollarMore(const Row& row, Precision precision, const TaxLaw& law) {
    Row more = row;
    const MarginalIncome income = marginalIncome(row[Mtr]);
    if (income.count == 0) {
        more[Pwages] += 1;
    } else if (income.count == 1) {
        more[income.columns[0]] += 1;
    } else {
        // In proportion to the wages above 0; all the taxpayer's when neither is.
        const double a = std::max(row[Pwages], 0.0), b = std::max(row[Swages], 0.0);
        const double share = a + b > 0 ? a / (a + b) : 1;
        more[Pwages] += share;
        more[Swages] += 1 - share;
    }
    return computeRow(more, precision, law);
}

void appendReport(std::string& out, const Row& row, const Results& r, const Results& more) {
    using namespace taxsim;
    const auto whole = [](double x) { return std::to_string(static_cast<long long>(x)); };
    const auto amount = [](double x) { return amountText(x); };
    const CreditCounts counts = creditCounts(row);
    out += " Quorvale 1990 batch calculator (TAXSIM idtl 5 layout), federal law of 1990 only.\n";
    out += " ";
    out += mtrWords(row[Mtr]);
    out += "\n\n Input Data:\n";
    reportLine(out, 1, "Record ID:", {whole(row[TaxsimId])});
    reportLine(out, 2, "Tax Year:", {whole(row[Year])});
    reportLine(out, 3, "State (SOI code):", {whole(row[State])});
    reportLine(out, 4, "Marital Status:",
               {whole(row[Mstat]), "  " + std::string(maritalWords(row[Mstat]))});
    reportLine(out, 5, "Age (Txpyr/Spouse):", {whole(row[Page]), whole(row[Sage])});
    reportLine(out, 6, "Dependent Exemptions:", {whole(row[Depx])});
    reportLine(out, 7, "Dependent Ages:",
               {messageNumber(row[Age1]), messageNumber(row[Age2]), messageNumber(row[Age3])});
    reportLine(out, 8, "#deps for CCC/CTC/EIC:",
               {std::to_string(counts.care), "0", std::to_string(counts.earnedIncome)});
    reportLine(out, 9, "Wages (Txpyr/Spouse):", {amount(row[Pwages]), amount(row[Swages])});
    reportLine(out, 10, "Self-employment income:", {amount(row[Psemp]), amount(row[Ssemp])});
    reportLine(out, 11, "Dividend Income:", {amount(row[Dividends])});
    reportLine(out, 12, "Interest Received:", {amount(row[Intrec])});
    reportLine(out, 13, "Short Term Gains:", {amount(row[Stcg])});
    reportLine(out, 14, "Long Term Gains:", {amount(row[Ltcg])});
    reportLine(out, 15, "Other Property:", {amount(row[Otherprop])});
    reportLine(out, 16, "Other Non-Property:", {amount(row[Nonprop])});
    reportLine(out, 17, "Taxable Pensions:", {amount(row[Pensions])});
    reportLine(out, 18, "Gross Social Security:", {amount(row[Gssi])});
    reportLine(out, 19, "Txpy/Spouse UI:", {amount(row[Pui] + row[Ui]), amount(row[Sui])});
    reportLine(out, 20, "Non-taxable Transfers:", {amount(row[Transfers])});
    reportLine(out, 21, "Rent Paid:", {amount(row[Rentpaid])});
    reportLine(out, 22, "Property Taxes Paid:", {amount(row[Proptax])});
    reportLine(out, 23, "Other Itemized Deds:", {amount(row[Otheritem])});
    reportLine(out, 24, "Child Care Expenses:", {amount(row[Childcare])});
    reportLine(out, 25, "Mortgage Interest:", {amount(row[Mortgage])});
    reportLine(out, 26, "S-Corp profits:", {amount(row[Scorp])});
    reportLine(out, 27, "Txpy/Spouse QBI w/o PO:", {amount(row[Pbusinc]), amount(row[Sbusinc])});
    reportLine(out, 28, "Txpy/Spouse SSTB w PO:", {amount(row[Pprofinc]), amount(row[Sprofinc])});
    out += "\n Basic Output:\n";
    reportLine(out, 1, "Record ID:", {whole(row[TaxsimId])});
    reportLine(out, 2, "Year:", {whole(row[Year])});
    reportLine(out, 3, "State (SOI code):", {whole(row[State])});
    reportLine(out, 4, "Federal IIT Liability:", {amount(r.fiitax)});
    reportLine(out, 5, "State IIT Liability:", {amount(0)});
    reportLine(out, 6, "SS Payroll Tax Liability:", {amount(r.fica)});
    out += " Marginal Rates wrt  Earner\n";
    reportLine(out, 7, "Federal Marginal Rate:", {amount(r.frate)});
    reportLine(out, 8, "State Marginal Rate:", {amount(0)});
    reportLine(out, 9, "Taxpayer SS Rate:", {amount(r.ficar)});
    out += "\n Federal Tax Calculation:";
    out.append(28, ' ');
    out += "Base          +$1\n";
    reportAmounts(out, 10, "Federal AGI", r.v10, more.v10);
    reportAmounts(out, 11, "UI in AGI 1979+", r.v11, more.v11);
    reportAmounts(out, 12, "Social Security in AGI 84", r.v12, more.v12);
    reportAmounts(out, 13, "Zero Bracket Amount", r.v13, more.v13);
    reportAmounts(out, 14, "Personal Exemptions", r.v14, more.v14);
    reportAmounts(out, 15, "Exemption Phaseout 1991+", 0, 0);
    reportAmounts(out, 16, "Deduction Phaseout 1991+", 0, 0);
    reportAmounts(out, 17, "Itemized Deductions", r.v17, more.v17);
    reportAmounts(out, 18, "Federal Taxable Income", r.v18, more.v18);
    reportAmounts(out, 19, "Federal Regular Tax", r.v19, more.v19);
    reportAmounts(out, 20, "Exemption Surtax 1988-96", r.v20, more.v20);
    reportAmounts(out, 21, "General Tax Credit 1975-8", 0, 0);
    reportAmounts(out, 22, "Child Tax Credit 1998+", 0, 0);
    reportAmounts(out, 23, "Refundable Part", 0, 0);
    reportAmounts(out, 24, "Child Care Credit 1976+", r.v24, more.v24);
    reportAmounts(out, 25, "Earned Income Credit 1975", r.v25, more.v25);
    reportAmounts(out, 26, "Alternative Min Income:", r.v26, more.v26);
    reportAmounts(out, 27, "AMT", r.v27, more.v27);
    reportAmounts(out, 28, "Income Tax Before Credits", r.v28, more.v28);
    reportAmounts(out, 0, "Total Credits", r.credits, more.credits);
    reportAmounts(out, 29, "FICA", r.fica, more.fica);
    reportAmounts(out, 0, "Taxpayer share of FICA", r.tfica, more.tfica);
    out += "\n State Tax Calculation:\n";
    static constexpr std::string_view kState[] = {"Household Income",   "Rent Payments",
                                                  "State AGI",          "Exemption amount",
                                                  "Standard Deduction", "Itemized Deductions",
                                                  "Taxable Income",     "Property Tax Credit",
                                                  "Child care credit",  "EIC",
                                                  "Total Credits",      "Bracket rate"};
    for (int i = 0; i < 12; ++i) reportAmounts(out, 30 + i, kState[i], 0, 0);
    reportAmounts(out, 0, "Tax before credits", 0, 0);
    out += '\n';
}
}  // namespace quorvale::taxsim
