"""Quorvale's 1990 US federal income tax calculator for pandas and numpy.

quorvale.taxsim computes the rows of a data frame (or a dict of numpy arrays) in the TAXSIM
input form, as ``quorvale taxsim`` computes the rows of a CSV file, on every core, and returns
the same output columns. quorvale.dask.taxsim does the same over the partitions of a Dask
data frame, on one machine or a cluster. Both take a reform of the law (a file or a dict of
the parameters it changes, as ``quorvale taxsim --reform``); quorvale.law() is the 1990 law as
a dict, itself a reform that changes nothing.
"""
from __future__ import annotations

import json
import os
from typing import Any, Mapping, Optional, Union

import numpy as np
import pandas as pd

from . import _quorvale

__all__ = ["taxsim", "law", "input_columns", "output_columns"]

Reform = Union[None, str, "os.PathLike[str]", Mapping[str, Any]]


def law() -> dict:
    """The 1990 law the calculator uses, as ``quorvale law`` writes it: a dict of every
    parameter, each {"description": ..., "value": ...}. Changed and given back as
    ``reform=``, or saved with json.dump as a reform file."""
    return json.loads(_quorvale.law_json())


# A reform names a few dozen numbers: as ``quorvale taxsim --reform``, a file beyond a mebibyte
# is refused, and the messages are the command's.
_REFORM_FILE_LIMIT = 1 << 20


def _reform_file_text(name: str) -> bytes:
    """The bytes of a reform file, read as the command reads one; the JSON parser (the
    command's own) judges them, so a file the command refuses is refused here alike."""
    if os.path.isdir(name):
        raise ValueError(f"cannot read {name}: it is a folder")
    try:
        with open(name, "rb") as f:
            text = f.read(_REFORM_FILE_LIMIT + 1)
    except OSError as e:
        raise ValueError(f"cannot open {name}: {e.strerror or e}") from None
    if len(text) > _REFORM_FILE_LIMIT:
        raise ValueError(f"cannot read {name}: it is larger than 1 MiB")
    return text


def _reform_text(reform: Reform):
    """The reform as (its JSON text, the file's name or ""), or None for no reform."""
    if reform is None:
        return None
    if isinstance(reform, Mapping):
        try:
            return json.dumps(reform), ""
        except (TypeError, ValueError) as e:
            raise ValueError(f"reform: not a JSON object ({e})") from None
    if isinstance(reform, (str, os.PathLike)):
        return _reform_file_text(os.fsdecode(reform)), os.fsdecode(reform)
    raise TypeError("reform: None, a path or a dict of parameters, "
                    f"not {type(reform).__name__}")


def input_columns() -> list:
    """The TAXSIM input columns the calculator reads, in the reference's order."""
    return list(_quorvale.input_columns())


def output_columns(idtl: int = 2) -> list:
    """The output columns of ``quorvale taxsim`` for idtl 0 (10 columns) or 2 (48 columns)."""
    if idtl not in (0, 2):
        raise ValueError(f"idtl {idtl}: the output columns of idtl 0 or 2")
    return list(_quorvale.output_columns(idtl))


def _columns(data: Any):
    """The names (lower case, as the command reads a header) and float64 arrays of `data`."""
    if isinstance(data, pd.DataFrame):
        items = [(str(name), data[name]) for name in data.columns]
        index = data.index
    elif isinstance(data, Mapping):
        items = [(str(name), values) for name, values in data.items()]
        index = None
    else:
        raise TypeError("data: a pandas DataFrame or a dict of numpy arrays, "
                        f"not {type(data).__name__}")
    names, arrays, seen = [], [], set()
    for name, values in items:
        key = name.strip().lower()
        if not key:
            raise ValueError("a column has no name")
        if key in seen:
            raise ValueError(f"the column {key} is twice")
        seen.add(key)
        try:
            # float64 arrays in one piece are read where they lie; any other is converted once.
            array = np.ascontiguousarray(np.asarray(values), dtype=np.float64)
        except (TypeError, ValueError):
            raise ValueError(f"column {key}: the values are not numbers") from None
        if array.ndim != 1:
            raise ValueError(f"column {key}: not one-dimensional")
        names.append(key)
        arrays.append(array)
    for required in ("year", "mstat"):
        if required not in seen:
            raise ValueError(f"the column {required} is required")
    return names, arrays, index


def taxsim(data: Union[pd.DataFrame, Mapping[str, Any]], *, idtl: int = 2, mtr: float = 85,
           precision: str = "double", jobs: Optional[int] = None,
           reform: Reform = None) -> pd.DataFrame:
    """Compute the 1990 federal income tax and payroll tax of each row.

    data
        A pandas DataFrame or a dict of numpy arrays (or sequences) holding TAXSIM input
        columns: any of those ``quorvale taxsim`` reads (see input_columns()), named in any
        case; year (1990) and mstat are required, a missing column counts as 0. A column the
        calculator does not read must hold 0s. float64 arrays in one piece are read in place;
        other numbers are converted to float64 once.
    idtl
        0 for the 10 basic columns (taxsimid, year, state, fiitax, siitax, fica, frate, srate,
        ficar, tfica), 2 for the reference's 48 (credits and v10 to v45 added). idtl 5, the
        command's text report, has no table form and raises ValueError. An idtl column of
        the data is checked (0, 2 or 5) but does not choose the output.
    mtr
        The income the marginal rates are taken for, for rows without an mtr column: 85 the
        taxpayer's wages, 86 the spouse's, 11 both, 12 dividends, 14 interest, 17 other
        property income, 56 mortgage interest, 66 other itemized deductions, 70 long-term
        gains, 0 none.
    precision
        "double" (rates for one more cent), or "single", the screens' precision (rates over
        100 dollars), as ``quorvale taxsim --single``.
    jobs
        The number of threads; None for every processor the program may run on.
    reform
        None for the 1990 law; or a reform of it, as ``quorvale taxsim --reform FILE`` takes:
        the path of a reform file (str or os.PathLike), or a dict naming only the parameters
        that change, e.g. {"exemptionAmount": 2500} (see law() for every parameter). A
        refused reform (an unknown name, a wrong type, a negative amount, a rate outside 0 to
        1) raises ValueError naming the parameter, with the message of
        ``quorvale law --check``; nothing is computed then.

    Returns a DataFrame of the output columns, one row per input row in the input's order
    (with a DataFrame's index), every column float64 holding the numbers the command's CSV
    shows: amounts and rates rounded to cents, taxsimid, year and state whole.

    Raises ValueError for a bad row, naming it (counted from 1, as the command counts) and
    its column as the command's messages do, for example
    "row 3 (taxsimid 103), column mstat: ...". Nothing is returned then.

    The computation runs without the global interpreter lock.
    """
    return _compute(data, idtl, mtr, precision, jobs, _reform_text(reform))


def _compute(data, idtl, mtr, precision, jobs, text) -> pd.DataFrame:
    """taxsim() with the reform as _reform_text gives it."""
    names, arrays, index = _columns(data)
    values, columns = _quorvale.taxsim_arrays(names, arrays, int(idtl), float(mtr),
                                              str(precision), jobs,
                                              None if text is None else text[0],
                                              "" if text is None else text[1])
    frame = pd.DataFrame(values, columns=list(columns), copy=False)
    if index is not None:
        frame.index = index
    return frame
