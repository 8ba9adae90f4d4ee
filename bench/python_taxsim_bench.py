#!/usr/bin/env python3
"""quorvale.taxsim from numpy arrays to a DataFrame: N rows (default 10,000,000) of 19 input
columns, the idtl 0 columns out, on every core (JOBS=n for fewer). Goal: under 1 s.
    PYTHONPATH=build/python /usr/bin/python3 bench/python_taxsim_bench.py [N]"""
import os
import sys
import time

import quorvale
from taxsim_arrays import taxsim_arrays

n = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
jobs = int(os.environ["JOBS"]) if "JOBS" in os.environ else None
data = taxsim_arrays(0, n)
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
