#!/usr/bin/env python3
"""quorvale.taxsim from numpy arrays to a DataFrame: N rows (default 10,000,000) of 19 input
columns, the idtl 0 columns out, on every core (JOBS=n for fewer). Goal: under 1 s.
    PYTHONPATH=build/python /usr/bin/python3 bench/python_taxsim_bench.py [N]"""
import os
import sys
import time

import numpy as np

import quorvale

n = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
jobs = int(os.environ["JOBS"]) if "JOBS" in os.environ else None
i = np.arange(1, n + 1, dtype=np.float64)
m = np.array([1, 2, 3, 6], dtype=np.float64)[(np.arange(n) % 4)]
joint = m == 2
data = {
    "taxsimid": i,
    "year": np.full(n, 1990.0),
    "mstat": m,
    "page": 60 + i % 10,
    "sage": np.where(joint, 60 + i % 9, 0),
    "depx": (i // 4) % 4,
    "pwages": (i * 7919) % 260000,
    "swages": np.where(joint, (i * 104729) % 60000, 0),
    "psemp": (i * 31) % 4000,
    "dividends": (i * 13) % 3000,
    "intrec": (i * 17) % 2000,
    "stcg": (i * 23) % 9000 - 6000,
    "ltcg": (i * 29) % 5000,
    "pensions": (i * 11) % 8000,
    "gssi": np.where(i % 5 == 0, (i * 37) % 14000, 0),
    "pui": (i * 71) % 3000,
    "proptax": (i * 41) % 6000,
    "otheritem": (i * 43) % 3000,
    "mortgage": np.where(i % 2 == 1, (i * 53) % 16000, 0),
}
data = {k: np.ascontiguousarray(v, dtype=np.float64) for k, v in data.items()}
assert len(data) == 19
print(f"{n:,} rows of {len(data)} columns, {os.cpu_count()} processors, jobs {jobs or 'all'}")
quorvale.taxsim({k: v[:1000] for k, v in data.items()}, idtl=0)  # loaded and warm
times = []
for run in range(3):
    start = time.perf_counter()
    frame = quorvale.taxsim(data, idtl=0, jobs=jobs)
    times.append(time.perf_counter() - start)
    print(f"run {run + 1}: {times[-1]:.3f} s, {n / times[-1] / 1e6:.1f} M rows a second")
print(f"median {sorted(times)[1]:.3f} s; {frame.shape[0]:,} rows x {frame.shape[1]} columns")
