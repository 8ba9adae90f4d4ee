"""The benchmark's rows as numpy arrays: 19 TAXSIM input columns, float64, every status, both
spouses' wages on joint returns, dependents, capital gains and losses, pensions, benefits and
itemized deductions; for the Python benchmarks and the Python tests alike."""
import numpy as np


def taxsim_arrays(first, count):
    """Rows first + 1 to first + count (their taxsimid) as a dict of float64 arrays."""
    i = np.arange(first + 1, first + count + 1, dtype=np.float64)
    m = np.array([1, 2, 3, 6], dtype=np.float64)[np.arange(count) % 4]
    joint = m == 2
    columns = {
        "taxsimid": i,
        "year": np.full(count, 1990.0),
        "mstat": m,
        "page": 60 + i % 10,
        "sage": np.where(joint, 60 + i % 9, 0.0),
        "depx": (i // 4) % 4,
        "pwages": (i * 7919) % 260000,
        "swages": np.where(joint, (i * 104729) % 60000, 0.0),
        "psemp": (i * 31) % 4000,
        "dividends": (i * 13) % 3000,
        "intrec": (i * 17) % 2000,
        "stcg": (i * 23) % 9000 - 6000,
        "ltcg": (i * 29) % 5000,
        "pensions": (i * 11) % 8000,
        "gssi": np.where(i % 5 == 0, (i * 37) % 14000, 0.0),
        "pui": (i * 71) % 3000,
        "proptax": (i * 41) % 6000,
        "otheritem": (i * 43) % 3000,
        "mortgage": np.where(i % 2 == 1, (i * 53) % 16000, 0.0),
    }
    return {k: np.ascontiguousarray(v, dtype=np.float64) for k, v in columns.items()}
