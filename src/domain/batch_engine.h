#pragma once
// The batch engine: computeReturn over columns of returns (one column a line, structure of
// arrays), for the batch calculator and the tools that compute many returns at once. Each
// return gives exactly, bit for bit, what computeReturn gives for it in the same number type:
// singles as the screens compute, doubles as the batch calculator does. The lines are worked
// several returns at a time in the processor's vector registers (AVX-512 or AVX2 when the
// processor has them, chosen when the program runs; a portable path everywhere else).
#include <cstdint>
#include <span>
#include <string_view>

#include "domain/tax_engine.h"
#include "domain/tax_law.h"

namespace quorvale {

// The returns, one column a line of BasicTaxReturn. Every column holds as many values as
// filingStatus, or none: an empty column reads as 0 for every return.
template <class T>
struct ReturnColumns {
    std::span<const FilingStatus> filingStatus;
    std::span<const T> wages;
    std::span<const T> interestDividends;
    std::span<const T> capitalGainLoss;
    std::span<const T> passiveIncomeLoss;
    std::span<const T> otherIncome;
    std::span<const T> retirementDeduction;
    std::span<const T> medicalGross;
    std::span<const T> taxesPaid;
    std::span<const T> mortgageInterest;
    std::span<const T> personalInterest;
    std::span<const T> investmentInterest;
    std::span<const T> charitableContributions;
    std::span<const T> casualtyLosses;
    std::span<const T> miscGross;
    std::span<const T> movingExpenses;
    std::span<const T> exemptionPersons;
    std::span<const T> ageBlindIncrease;
};

// Where the derived lines go, one column a line of BasicTaxLines (the bracket as its rate and
// band, bracketTexts gives its texts). Every column holds as many places as there are returns,
// or none: an empty column is not written.
template <class T>
struct LineColumns {
    std::span<T> capitalGainLoss;
    std::span<T> totalIncome;
    std::span<T> adjustedGrossIncome;
    std::span<T> medicalDeduction;
    std::span<T> miscDeduction;
    std::span<T> itemizedDeductions;
    std::span<T> standardDeduction;
    std::span<bool> standardDeductionUsed;
    std::span<T> totalDeductions;
    std::span<T> exemptionAmount;
    std::span<T> taxableIncome;
    std::span<T> taxLiability;
    std::span<std::int32_t> bracketRate;  // BracketBand::rate
    std::span<std::int32_t> bracketBand;  // BracketBand::band
    std::span<T> passiveLossMemo;
    std::span<std::int32_t> personalInterestMemo;
};

// The code paths the engine can take. Automatic takes the widest the processor has; a path the
// processor lacks is refused (the tests force each path this way).
enum class BatchPath { Automatic, Portable, Avx2, Avx512 };

// Whether the processor can take the path (Automatic and Portable always can).
bool batchPathAvailable(BatchPath path);
// The path Automatic takes on this processor.
BatchPath automaticBatchPath();
std::string_view batchPathName(BatchPath path);

// Every return of the columns under the law. Throws std::invalid_argument when a column's
// length is neither the number of returns nor 0, or when the path is not available.
void computeReturns(const ReturnColumns<float>& in, const LineColumns<float>& out,
                    const TaxLaw& law = kTaxLaw1990, BatchPath path = BatchPath::Automatic);
void computeReturns(const ReturnColumns<double>& in, const LineColumns<double>& out,
                    const TaxLaw& law = kTaxLaw1990, BatchPath path = BatchPath::Automatic);

}  // namespace quorvale
