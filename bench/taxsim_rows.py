#!/usr/bin/env python3
"""Writes N rows (default 1,000,000) of TAXSIM input for 1990 to standard output, spread over
every marital status, dependents, wages across all bands, capital gains and losses, social
security, itemized deductions and child care. Deterministic: the same N gives the same rows."""
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
out = sys.stdout
out.write("taxsimid,year,state,mstat,page,sage,depx,pwages,swages,psemp,ssemp,dividends,"
          "intrec,stcg,ltcg,otherprop,nonprop,pensions,gssi,pui,sui,transfers,rentpaid,"
          "proptax,otheritem,childcare,mortgage,idtl\n")
mstats = (1, 2, 3, 6)
lines = []
for i in range(1, n + 1):
    m = mstats[i % 4]
    depx = (i // 4) % 4
    pw = (i * 7919) % 260000
    sw = (i * 104729) % 60000 if m == 2 else 0
    lines.append(f"{i},1990,0,{m},{60 + i % 10},{60 + i % 9 if m == 2 else 0},{depx},{pw},{sw},"
                 f"{(i * 31) % 4000},0,{(i * 13) % 3000},{(i * 17) % 2000},{(i * 23) % 9000 - 6000},"
                 f"{(i * 29) % 5000},0,0,{(i * 11) % 8000},{(i * 37) % 14000 if i % 5 == 0 else 0},"
                 f"0,0,0,0,{(i * 41) % 6000},{(i * 43) % 3000},{(i * 47) % 5000 if depx else 0},"
                 f"{(i * 53) % 16000 if i % 2 else 0},2\n")
    if len(lines) == 10000:
        out.write("".join(lines))
        lines.clear()
out.write("".join(lines))
