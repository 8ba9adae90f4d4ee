#!/usr/bin/env python3
"""Writes N rows (default 200,000) of TAXSIM input for 1990 in every form a field may take, for
the tests that the batch calculator's bytes do not change: the columns in a shuffled order with
a column it does not read, whole numbers, negative ones, "-0", decimals of every length, points
first and last, exponents, a plus sign, blanks around a field, empty fields, quoted fields
(of numbers; in the header and in a bad row with a comma, a doubled quote and a line end),
long runs of leading zeros, amounts beyond 10,000,000 (whose marginal rates are taken in
long double), CR LF line ends, blank lines, and every mstat, idtl and mtr code. Deterministic: a
linear congruential generator with a fixed seed.
    taxsim_varied_rows.py [N] [IDTL] [BAD]
IDTL is that of the first row (default 2); BAD, when given, names a bad row added at the end
(one of: number, fields, mstat, unread, quote, multiline, id, year)."""
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 200_000
first_idtl = int(sys.argv[2]) if len(sys.argv) > 2 else 2
bad = sys.argv[3] if len(sys.argv) > 3 else None

state = 12345


def rand(k):
    global state
    state = (state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
    return (state >> 33) % k


columns = ["taxsimid", "year", "state", "mstat", "page", "sage", "depx", "pwages", "swages",
           "psemp", "ssemp", "dividends", "intrec", "stcg", "ltcg", "otherprop", "nonprop",
           "pensions", "gssi", "pui", "sui", "transfers", "rentpaid", "proptax", "otheritem",
           "childcare", "mortgage", "idtl", "age1", "age2", "age3", "dep13", "dep17", "dep18",
           "scorp", "pbusinc", "sbusinc", "pprofinc", "sprofinc", "ui", "mtr", "note"]
order = list(columns)
for i in range(len(order) - 1, 0, -1):
    j = rand(i + 1)
    order[i], order[j] = order[j], order[i]
amounts = set(columns[7:27]) | set(columns[34:40])
amounts -= {"idtl"}


def amount():
    k = rand(40)
    v = rand(60000)
    if k == 0:
        return ""
    if k == 1:
        return "0"
    if k == 2:
        return "-0"
    if k == 3:
        return "-0.0"
    if k == 4:
        return f"{v}.{rand(100):02d}"
    if k == 5:
        return f"-{v}.{rand(10)}"
    if k == 6:
        return f"{v}.{rand(10 ** 6):06d}"
    if k == 7:
        return f"{v / 7:.12f}"[:16]
    if k == 8:
        return f".{rand(100)}"
    if k == 9:
        return f"{v}."
    if k == 10:
        return f"{rand(100)}e{rand(4)}"
    if k == 11:
        return f"+{v}"
    if k == 12:
        return f" {v} "
    if k == 13:
        return f'"{v}"'
    if k == 14:
        return f"{rand(10 ** 6)}{rand(10 ** 6):06d}"[:11]  # up to 11 digits
    if k == 15:
        return f"000000000{v}"
    if k == 16:
        return f"{rand(90000000) + 10000000}"  # beyond 10,000,000
    if k == 17:
        return f"{rand(10 ** 9)}.{rand(10 ** 4):04d}"
    if k == 18:
        return f"-{v}"
    if k == 19:
        return f"{v}.{rand(10 ** 9):09d}"  # more than 15 digits in all, some rows
    if k == 20:
        return f"1.5E{rand(3)}"
    if k == 21:
        return f"\t{v}"
    return str(v % (2000 if k > 30 else 60000))


def row(i, idtl):
    m = (1, 2, 3, 6)[rand(4)]
    depx = rand(4)
    values = {
        "taxsimid": str(i) if rand(50) else f'"{i}"',
        "year": "1990" if rand(30) else "1990.0",
        "state": "0" if rand(20) else "",
        "mstat": str(m) if rand(25) else f"{m}.0",
        "page": str(20 + rand(60)),
        "sage": str(20 + rand(60)) if m == 2 else "0",
        "depx": str(depx),
        "idtl": str(idtl) if idtl is not None else str((0, 2, 5)[rand(3)]),
        "age1": str(rand(20)) if depx else "0",
        "age2": f"{rand(20)}.5" if depx > 1 else "",
        "age3": str(rand(20)) if depx > 2 else "0",
        "dep13": str(min(depx, rand(3))),
        "dep17": str(min(depx, rand(2))),
        "dep18": "" if rand(3) else "0",
        "mtr": str((85, 86, 11, 12, 14, 17, 56, 66, 70, 0)[rand(10)]),
        "note": ("0", "", '"0"', "0.0", "-0")[rand(5)],
    }
    for c in columns:
        if c not in values:
            values[c] = amount() if c in amounts else "0"
    fields = [values[c] for c in order]
    line = ",".join(fields)
    return line + ("\r\n" if rand(10) == 0 else "\n") + ("\n" if rand(200) == 0 else "")


out = sys.stdout
header = ",".join(c.upper() if rand(5) == 0 else c for c in order)
out.write(header.replace("note", '"note"') + "\n")
parts = []
for i in range(1, n + 1):
    parts.append(row(i, first_idtl if i == 1 else None))
    if len(parts) == 10000:
        out.write("".join(parts))
        parts.clear()
out.write("".join(parts))
if bad:
    line = row(n + 1, None).rstrip("\r\n").split(",")
    k = order.index
    if bad == "number":
        line[k("pwages")] = "12x"
    elif bad == "fields":
        line.append("0")
    elif bad == "mstat":
        line[k("mstat")] = "4"
    elif bad == "unread":
        line[k("note")] = "7"
    elif bad == "quote":
        line[k("intrec")] = '"12'
    elif bad == "id":
        line[k("taxsimid")] = "12.5"
    elif bad == "multiline":
        line[k("dividends")] = '"1,\n""2"""'
    elif bad == "year":
        line[k("year")] = "1991"
    out.write(",".join(line) + "\n")
