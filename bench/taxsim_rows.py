#!/usr/bin/env python3
"""Writes N rows (default 1,000,000) of TAXSIM input for 1990 to standard output, spread over
every marital status, dependents and their ages, wages across all bands and up to the payroll
base and beyond, self-employment and business incomes, capital gains and losses, social
security, unemployment, itemized deductions (enough for the minimum tax on some rows), child
care and every mtr code. Every column is filled. Deterministic: the same N gives the same
rows."""
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
out = sys.stdout
out.write("taxsimid,year,state,mstat,page,sage,depx,pwages,swages,psemp,ssemp,dividends,"
          "intrec,stcg,ltcg,otherprop,nonprop,pensions,gssi,pui,sui,transfers,rentpaid,"
          "proptax,otheritem,childcare,mortgage,idtl,age1,age2,age3,dep13,dep17,dep18,scorp,"
          "pbusinc,sbusinc,pprofinc,sprofinc,ui,mtr\n")
mtrs = (85, 86, 11, 12, 14, 17, 56, 66, 70, 0)
mstats = (1, 2, 3, 6)
lines = []
for i in range(1, n + 1):
    m = mstats[i % 4]
    depx = (i // 4) % 4
    pw = (i * 7919) % 260000
    sw = (i * 104729) % 60000 if m == 2 else 0
    lines.append(f"{i},1990,0,{m},{60 + i % 10},{60 + i % 9 if m == 2 else 0},{depx},{pw},{sw},"
                 f"{(i * 31) % 4000},{(i * 59) % 30000 if m == 2 else 0},{(i * 13) % 3000},"
                 f"{(i * 17) % 2000},{(i * 23) % 9000 - 6000},{(i * 29) % 5000},{(i * 61) % 700},"
                 f"{(i * 67) % 900},{(i * 11) % 8000},{(i * 37) % 14000 if i % 5 == 0 else 0},"
                 f"{(i * 71) % 3000},{(i * 73) % 2000 if m == 2 else 0},{(i * 79) % 1000},"
                 f"{(i * 83) % 9000},{(i * 41) % (90000 if i % 7 == 0 else 6000)},"
                 f"{(i * 43) % 3000},{(i * 47) % 5000 if depx else 0},"
                 f"{(i * 53) % 16000 if i % 2 else 0},2,"
                 f"{(i * 3) % 20 if depx else 0},{(i * 7) % 20 if depx > 1 else 0},"
                 f"{(i * 11) % 20 if depx > 2 else 0},{min(depx, i % 3)},{min(depx, i % 2)},"
                 f"{min(depx, 1)},{(i * 89) % 2000},{(i * 97) % 3000},"
                 f"{(i * 101) % 2000 if m == 2 else 0},{(i * 103) % 1500},"
                 f"{(i * 107) % 1500 if m == 2 else 0},{(i * 109) % 800},{mtrs[i % 10]}\n")
    if len(lines) == 10000:
        out.write("".join(lines))
        lines.clear()
out.write("".join(lines))
