"""Reads a tmux pane captured with `capture-pane -p -e` and checks text and colours at a place.

  terminal_cells.py FILE at ROW COL TEXT [fg=N] [bg=N] [bold] [blink] [reverse] [steady] [plain]
  terminal_cells.py FILE find TEXT
  terminal_cells.py FILE snapshot SNAPSHOTS N
  terminal_cells.py FILE colours

Rows and columns count from 1. Colours are terminal colour numbers (0-7, 8-15 bright, or
"default"); bg is checked on every cell of TEXT, fg and the attributes on its non-blank cells.
"snapshot" compares the pane's text with the text of snapshot N (from 1) of a headless run's
JSON Lines (blanks at the ends of rows do not count). "colours" passes when no cell has a colour
set (every foreground and background is the terminal's default) and no colour code is there.
Exits 0 when everything matches, 1 otherwise (saying why).
"""
import json
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse(text):
    """The pane as rows of cells (char, fg, bg, bold, blink, reverse)."""
    state = {"fg": "default", "bg": "default", "bold": False, "blink": False, "reverse": False}
    rows = []
    for line in text.split("\n"):
        cells = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                apply(state, m.group(1))
                pos = m.end()
                continue
            if line[pos] == "\x1b":  # some other sequence: skip it
                end = re.match(r"\x1b[^a-zA-Z]*[a-zA-Z]", line[pos:])
                pos += end.end() if end else 1
                continue
            cells.append((line[pos], state["fg"], state["bg"], state["bold"], state["blink"],
                          state["reverse"]))
            pos += 1
        rows.append(cells)
    return rows


def apply(state, params):
    codes = [int(p) if p.isdigit() else 0 for p in re.split(r"[;:]", params)] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg="default", bg="default", bold=False, blink=False, reverse=False)
        elif c == 1:
            state["bold"] = True
        elif c == 22:
            state["bold"] = False
        elif c == 5:
            state["blink"] = True
        elif c == 25:
            state["blink"] = False
        elif c == 7:
            state["reverse"] = True
        elif c == 27:
            state["reverse"] = False
        elif 30 <= c <= 37:
            state["fg"] = str(c - 30)
        elif 90 <= c <= 97:
            state["fg"] = str(c - 90 + 8)
        elif c == 39:
            state["fg"] = "default"
        elif 40 <= c <= 47:
            state["bg"] = str(c - 40)
        elif 100 <= c <= 107:
            state["bg"] = str(c - 100 + 8)
        elif c == 49:
            state["bg"] = "default"
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if c == 38 else "bg"] = str(codes[i + 2])
            i += 2
        elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
            state["fg" if c == 38 else "bg"] = "rgb"
            i += 4
        i += 1


def main(argv):
    with open(argv[1], encoding="utf-8", errors="replace") as f:
        rows = parse(f.read())
    if argv[2] == "snapshot":
        with open(argv[3], encoding="utf-8") as f:
            snaps = [json.loads(line) for line in f if line.strip()]
        n = int(argv[4])
        if n > len(snaps):
            print(f"no snapshot {n} (there are {len(snaps)})")
            return 1
        want = [row.rstrip() for row in snaps[n - 1]["text"]]
        plain = ["".join(c[0] for c in row).rstrip() for row in rows]
        plain += [""] * (len(want) - len(plain))
        for i, (got, exp) in enumerate(zip(plain, want)):
            if got != exp:
                print(f"row {i + 1} is '{got}' where snapshot {n} has '{exp}'")
                return 1
        return 0
    if argv[2] == "colours":
        for r, row in enumerate(rows):
            for c, (ch, fg, bg, *_) in enumerate(row):
                if fg != "default" or bg != "default":
                    print(f"row {r + 1} column {c + 1} ('{ch}'): colours {fg} on {bg}")
                    return 1
        return 0
    if argv[2] == "find":
        plain = ["".join(c[0] for c in row) for row in rows]
        if any(argv[3] in line for line in plain):
            return 0
        print(f"'{argv[3]}' is nowhere on the pane")
        return 1
    row, col, text = int(argv[3]), int(argv[4]), argv[5]
    want = {}
    for opt in argv[6:]:
        key, _, value = opt.partition("=")
        want[key] = value
    line = rows[row - 1] if row - 1 < len(rows) else []
    cells = line[col - 1 : col - 1 + len(text)]
    shown = "".join(c[0] for c in cells)
    if shown != text:
        print(f"row {row} column {col}: '{shown}' where '{text}' was expected")
        return 1
    for i, (ch, fg, bg, bold, blink, reverse) in enumerate(cells):
        where = f"row {row} column {col + i} ('{ch}')"
        if "bg" in want and bg != want["bg"]:
            print(f"{where}: background {bg}, expected {want['bg']}")
            return 1
        if ch == " ":
            continue
        if "fg" in want and fg != want["fg"]:
            print(f"{where}: foreground {fg}, expected {want['fg']}")
            return 1
        if "bold" in want and not bold:
            print(f"{where}: not bold")
            return 1
        if "blink" in want and not blink:
            print(f"{where}: not blinking")
            return 1
        if "reverse" in want and not reverse:
            print(f"{where}: not reversed")
            return 1
        if "plain" in want and (reverse or bold or blink):
            print(f"{where}: not plain")
            return 1
        if "steady" in want and (blink or bold):
            print(f"{where}: blinking or bold")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
