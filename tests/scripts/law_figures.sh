#!/usr/bin/env bash
# The figures of the 1990 law are written once: as code (outside comments and string literals)
# every one of them appears in one and the same file of src/, the file of the law's parameters,
# and no string literal anywhere in src/ spells the exemption or a standard deduction amount
# (the texts that show them are built from the parameters).
# Usage: law_figures.sh [ignored]   (LAW_FIGURES_ROOT=DIR checks another tree)
set -u
root=${LAW_FIGURES_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
python3 - "$root" <<'EOF'
import pathlib, re, sys

root = pathlib.Path(sys.argv[1])
law_file = "src/domain/law1990.h"
# The earned income credit, the exemption, the care credit's limits, the standard deductions and
# the limits of the four schedules.
figures = [6810, 10730, 953, 2050, 2400, 4800, 5450, 3250, 2725, 4750,
           32450, 78400, 162770, 19450, 47050, 97620, 16225, 39200, 123570,
           26050, 67200, 134930,
           # The payroll taxes and the minimum tax.
           0.062, 0.0145, 51300, 0.9235, 0.21, 40000, 20000, 150000, 112500, 75000]
# In a text, with or without the comma that groups the thousands.
spelled = re.compile(r"(?<![\d,.])(2,?050|5,?450|3,?250|2,?725|4,?750)(?![\d])")


def split(text):
    """The code of a C++ source (comments and literals blanked) and its string literals."""
    code, literals, i, n = [], [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i)
            literals.append(text[i:end])
            i = end + len(m.group(1)) + 2
            code.append(" ")
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            if c == '"':
                literals.append(text[i + 1:j])
            i = j + 1
            code.append(" ")
        else:
            code.append(c)
            i += 1
    return "".join(code), literals


number = re.compile(r"(?<![\w.])(\d[\d']*(?:\.\d*)?)(?![\w.])")
where = {f: set() for f in figures}
failures = 0
for path in sorted(root.glob("src/**/*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    rel = str(path.relative_to(root))
    code, literals = split(path.read_text(encoding="utf-8", errors="replace"))
    for m in number.finditer(code):
        value = float(m.group(1).replace("'", ""))
        if value in where:
            where[value].add(rel)
    for literal in literals:
        if spelled.search(literal):
            print(f"FAIL: {rel}: the text \"{literal}\" spells a figure of the law")
            failures += 1
for figure, files in where.items():
    if files != {law_file}:
        print(f"FAIL: {figure} is written as code in {sorted(files) or 'no file'}, "
              f"not in {law_file} alone")
        failures += 1
print(f"{len(figures)} figures checked, {failures} failures")
sys.exit(1 if failures else 0)
EOF
