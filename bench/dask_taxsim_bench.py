#!/usr/bin/env python3
"""quorvale.dask.taxsim on LocalClusters of 1, 2, 4, 8 and 14 worker processes (one thread
each, jobs=1): N rows (default 100,000,000) generated inside the workers, partition by
partition (no input file), the idtl 0 columns computed and summed there. Reports rows a second
and the ratio to linear; a pass that only generates and sums the rows is timed beside it.
    PYTHONPATH=build/python /usr/bin/python3 bench/dask_taxsim_bench.py [N] [WORKERS...]"""
import os
import pathlib
import sys
import time

import pandas as pd

import dask
import dask.dataframe as dd
import distributed

import quorvale
import quorvale.dask
from taxsim_arrays import taxsim_arrays

rows_per_partition = 500_000




def rows(part, n):
    first = part * rows_per_partition
    return pd.DataFrame(taxsim_arrays(first, min(rows_per_partition, n - first)))


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000_000
    worker_counts = [int(w) for w in sys.argv[2:]] or [1, 2, 4, 8, 14]
    partitions = (n + rows_per_partition - 1) // rows_per_partition
    meta = rows(0, n).iloc[:0]
    here = str(pathlib.Path(quorvale.__file__).resolve().parents[1])
    bench = str(pathlib.Path(__file__).resolve().parent)  # taxsim_arrays, for the workers
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [here, bench] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])
    print(f"{n:,} rows in {partitions} partitions; {os.cpu_count()} processors")
    base = None
    for workers in worker_counts:
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None, silence_logs=40) as cluster, \
                distributed.Client(cluster) as client:
            ddf = dd.from_delayed([dask.delayed(rows)(p, n) for p in range(partitions)], meta=meta,
                                  verify_meta=False)
            client.compute(ddf["year"].sum()).result()  # the workers warm
            start = time.perf_counter()
            client.compute(ddf["pwages"].sum()).result()
            generated = time.perf_counter() - start
            start = time.perf_counter()
            total = client.compute(quorvale.dask.taxsim(ddf, idtl=0, jobs=1)["fiitax"].sum()).result()
            seconds = time.perf_counter() - start
        rate = n / seconds
        base = base or rate / workers
        print(f"{workers:2d} workers: {seconds:7.2f} s, {rate / 1e6:6.2f} M rows a second "
              f"({rate / (base * workers):.2f} x linear); generating alone {generated:6.2f} s; "
              f"fiitax total {total:,.2f}")


# The workers' processes import this file again: only the main process runs the clusters.
if __name__ == "__main__":
    main()
