"""quorvale.taxsim over the partitions of a Dask data frame.

The same code runs on a LocalCluster on one machine or on a scheduler of many: each worker
computes its partitions with the installed quorvale module, and the output's columns are
declared beforehand, so that nothing is computed to learn them.
"""
from __future__ import annotations

from typing import Optional

import numpy as np
import pandas as pd

from . import Reform, _compute, _quorvale, _reform_text, output_columns

__all__ = ["taxsim"]


def _partition(frame: pd.DataFrame, idtl: int, mtr: float, precision: str,
               jobs: Optional[int], reform: Optional[str], label: str) -> pd.DataFrame:
    # The reform travels as its JSON text (and the file's name, for a message), read again in
    # the worker's process.
    return _compute(frame, idtl, mtr, precision, jobs,
                    None if reform is None else (reform, label))


def taxsim(ddf, *, idtl: int = 2, mtr: float = 85, precision: str = "double",
           jobs: Optional[int] = 1, reform: Reform = None):
    """quorvale.taxsim mapped over the partitions of the Dask DataFrame `ddf`.

    Returns a lazy Dask DataFrame of the output columns of `idtl` (0 or 2), float64, with the
    partitions and index of `ddf`; compute() it, or write it out, on whatever cluster the
    client is connected to. A bad row raises ValueError when its partition is computed: the
    row is counted from 1 within its partition. `jobs` is the number of threads each partition
    is computed on (default 1: a cluster's workers are the parallelism).

    `reform` is as quorvale.taxsim takes it (None, a path or a dict). It is read and checked
    here, before anything is computed (a refused reform raises ValueError at once), and its
    JSON text is sent with each partition, so the workers need not see the file.
    """
    text = _reform_text(reform)
    if text is not None:
        _quorvale.check_reform(*text)
    meta = pd.DataFrame({name: np.empty(0, dtype=np.float64) for name in output_columns(idtl)},
                        index=ddf._meta.index[:0])
    reform_json, label = (None, "") if text is None else text
    return ddf.map_partitions(_partition, idtl, mtr, precision, jobs, reform_json, label,
                              meta=meta)
