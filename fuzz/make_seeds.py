#!/usr/bin/env python3
"""Writes the seed inputs of the TAXCASES and whole-program fuzz targets into fuzz/corpus.

The seeds are small on purpose: a few records each, and key sequences that reach every screen.
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def record(name=b"", status=2.0, numbers=None, ssn=b"123-45-6789", date=b"03-15-91", time=b" 1:05 PM"):
    values = [status] + list(numbers or [0.0] * 16)
    assert len(values) == 17
    body = name[:27].ljust(27, b" ")
    body += b"".join(struct.pack("<f", v) if isinstance(v, float) else v for v in values)
    body += ssn[:11].ljust(11, b" ") + date[:11].ljust(11, b" ") + time[:11].ljust(11, b" ")
    assert len(body) == 128
    return body


def password(encoded=b" 338399"):  # OPENSAFE, encoded
    return record(name=encoded, status=0.0, ssn=b"", date=b"03-15-91", time=b" 1:05 PM")


nan = b"\x00\x00\xc0\x7f"
inf = b"\x00\x00\x80\x7f"
ninf = b"\x00\x00\x80\xff"
big = struct.pack("<f", 1e38)
persons = [52000.0] + [0.0] * 14 + [1.0]

taxcases = {
    "two_cases": password() + record(b"JOHN DOE", 2.0, persons) + record(b"JANE ROE", 1.0, [41000.0] * 15 + [2.0]),
    "odd_numbers": password()
    + record(b"NAN AND INF", nan, [inf, ninf, big, nan] + [struct.pack("<f", -1e38)] + [0.0] * 10 + [big])
    + record(b"BIG", 4.0, [big] * 15 + [struct.pack("<f", 3e9)]),
    "truncated": password() + record(b"WHOLE", 3.0, persons) + record(b"TORN", 2.0, persons)[:77],
    "control_names": password() + record(b"\x01\x07\x08\x0a\x0d\x1b\x00TAB\x09", 2.0, persons, ssn=b"\xb0\xb1\xb2-\xdb\xfe\xff")
    + record(bytes(range(128, 155)), 1.0, persons, date=b"\x00" * 11, time=b"\xff" * 11),
    "case_first": record(b"NOT A PASSWORD", 2.0, persons) + record(b"SECOND", 2.0, persons),
    "plain_word": password(b"OPENSAFE") + record(b"PLAIN WORD FILE", 2.0, persons),
}

os.makedirs(os.path.join(here, "corpus", "taxcases"), exist_ok=True)
for name, data in taxcases.items():
    with open(os.path.join(here, "corpus", "taxcases", name), "wb") as f:
        f.write(data)

# The whole-program target: the first byte picks the starting folder (0 fresh, 1 three cases,
# 2 forty cases), each later byte one token of program_fuzz.cpp's table.
TOKENS = (
    [c for c in "0123456789"] + ["ENTER"] * 6 + ["ESC", "BKSP", "SPACE", "TAB", "-", "+", "."]
    + [c for c in "YNynQqEDXA"] + ["END", "WAGES", "NAME", "SSN", "CTRL", "HIGH"]
    + ["F%d" % i for i in range(1, 11)] + ["F1", "F1", "F2", "ALTP", "ALTA", "F11", "BURST", "/BURST"]
)


def keys(*names):
    out = bytearray()
    for n in names:
        out.append(TOKENS.index(n))
    return bytes(out)


to_page4 = ("NAME", "SSN", "F1", "2", "N", "N", "X", "WAGES", "ENTER", "ENTER", "ENTER", "ENTER",
            "F1", "ENTER", "F1", "N", "F1", "1", "ENTER")
program = {
    "fresh_case_saved": bytes([0]) + keys("ENTER", "ENTER", "ENTER", "SPACE", "ENTER", "ENTER", *to_page4,
                                          "F6", "F6", "ALTP", "X", "F7", "ENTER", "F8"),
    "list_and_call_up": bytes([1]) + keys("ENTER", "ENTER", "F10", "2", "ENTER", "F1", "N", "N", "X", "F1",
                                          "F1", "F1", "F1",
                                          "F6", "F2", "F3", "1", "ENTER", "5", "ENTER", "F1", "F1", "F6"),
    "forty_listed": bytes([2]) + keys("ENTER", "ENTER", "F10", "SPACE", "3", "9", "ENTER", "F1", "N", "N",
                                      "X", "F5", "F1",
                                      "F1", "F1", "F1", "F1", "ALTP", "X", "Q"),
    "worksheet": bytes([1]) + keys("ENTER", "ENTER", *to_page4[:8], "F4", "A", "ENTER", "5", "ENTER", "END",
                                   "F9", "ENTER", "F3", "2", "ENTER", "7", "ENTER", "F1", "ENTER", "F4", "Y",
                                   "ENTER", "1", "ENTER", "END", "F9"),
    "help_and_disclaimer": bytes([0]) + keys("SPACE", "SPACE", "F1", "F2", "ESC", "ENTER", "F5", "F1", "F1",
                                             "F1", "F8", "Q"),
}
os.makedirs(os.path.join(here, "corpus", "program"), exist_ok=True)
for name, data in program.items():
    with open(os.path.join(here, "corpus", "program", name), "wb") as f:
        f.write(data)
