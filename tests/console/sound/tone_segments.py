#!/usr/bin/env python3
"""Finds the tones in a recording (raw 16-bit little-endian mono, 48 kHz, on standard input or
in the file named first) and prints one line per tone: its frequency in Hz and its length in ms.

The recording is cut into 5 ms windows; a window is sound when it is loud enough, and its pitch
comes from the zero crossings. Neighbouring sound windows of one pitch make one tone, so tones
played back to back with no silence between them still come apart."""
import math
import struct
import sys

RATE = 48000
WINDOW = 240  # 5 ms


def windows(samples):
    for start in range(0, len(samples) - WINDOW + 1, WINDOW):
        chunk = samples[start:start + WINDOW]
        rms = math.sqrt(sum(s * s for s in chunk) / WINDOW)
        crossings = [i for i in range(1, WINDOW)
                     if (chunk[i - 1] < 0) != (chunk[i] < 0)]
        hz = None
        if len(crossings) >= 3:
            # Half periods between the first and the last crossing.
            hz = (len(crossings) - 1) / 2 / ((crossings[-1] - crossings[0]) / RATE)
        yield rms, hz


def segments(samples, threshold=1500):
    found = []  # [hz list, window count]
    last = None
    for rms, hz in windows(samples):
        if rms < threshold or hz is None:
            last = None
            continue
        if last is not None and abs(hz - last) / last < 0.06:
            found[-1][0].append(hz)
            found[-1][1] += 1
        else:
            found.append([[hz], 1])
        last = hz
    tones = []
    for hzs, count in found:
        if count < 3:  # a fade or a boundary between two tones, not a tone
            continue
        hzs.sort()
        tones.append((hzs[len(hzs) // 2], count * WINDOW * 1000 / RATE))
    return tones


def main():
    data = open(sys.argv[1], "rb").read() if len(sys.argv) > 1 else sys.stdin.buffer.read()
    data = data[:len(data) // 2 * 2]
    samples = struct.unpack("<%dh" % (len(data) // 2), data)
    for hz, ms in segments(samples):
        print("%.0f %.0f" % (hz, ms))


if __name__ == "__main__":
    main()
