#!/usr/bin/env python3
"""N cases (default 1,000,000) as an import's CSV: a name, a filing status, every amount of the
form filled with varied dollars and cents, persons, a social security number and a stamp."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
amounts = ["wages", "interestDividends", "capitalGainLoss", "passiveIncomeLoss", "otherIncome",
           "retirementDeduction", "medicalGross", "taxesPaid", "mortgageInterest",
           "personalInterest", "investmentInterest", "charitableContributions", "casualtyLosses",
           "miscGross", "movingExpenses"]
rnd = random.Random(24)
out = sys.stdout
out.write(",".join(["taxpayerName", "filingStatus"] + amounts +
                   ["exemptionPersons", "socialSecurityNo", "stampDate", "stampTime"]) + "\n")
rows = []
for i in range(1, n + 1):
    status = rnd.randint(1, 4)
    persons = rnd.randint(2 if status == 1 else 1, 6)
    cells = ["TAXPAYER NUMBER %d" % i, str(status)]
    cells.append("%d.%02d" % (rnd.randint(0, 250000), rnd.randint(0, 99)))
    for _ in amounts[1:]:
        cells.append(str(rnd.randint(0, 5000)) if rnd.random() < 0.5 else "0")
    cells += [str(persons), "%03d-%02d-%04d" % (i % 1000, i % 100, i % 10000), "03-15-91",
              " 1:05 PM"]
    rows.append(",".join(cells))
    if len(rows) == 10000:
        out.write("\n".join(rows) + "\n")
        rows = []
if rows:
    out.write("\n".join(rows) + "\n")
