"""What the Python tests share: the program they compare with and rows in the TAXSIM form."""
import io
import os
import pathlib
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def quorvale_binary():
    path = os.environ.get("QUORVALE_BINARY", str(ROOT / "build" / "quorvale"))
    assert os.access(path, os.X_OK), f"no program at {path} (QUORVALE_BINARY)"
    return path


def rows_csv(n):
    """N rows with every column filled (bench/taxsim_rows.py), as CSV text."""
    return subprocess.run([sys.executable, str(ROOT / "bench" / "taxsim_rows.py"), str(n)],
                          check=True, capture_output=True, text=True).stdout


def run_taxsim(binary, csv_text, *args):
    """`quorvale taxsim` on the text: (status, output as a data frame or None, message)."""
    done = subprocess.run([binary, "taxsim", "--provenance", "/dev/null", *args, "-"],
                          input=csv_text.encode(), capture_output=True)
    frame = None
    if done.returncode == 0:
        frame = pd.read_csv(io.BytesIO(done.stdout), float_precision="round_trip")
    return done.returncode, frame, done.stderr.decode()


def generated_rows(n, seed=0):
    """N rows as numpy arrays (19 columns), like the benchmark's."""
    i = np.arange(1, n + 1, dtype=np.float64) + seed
    m = np.array([1, 2, 3, 6], dtype=np.float64)[np.arange(n) % 4]
    joint = m == 2
    return {
        "taxsimid": i,
        "year": np.full(n, 1990.0),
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
