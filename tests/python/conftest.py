"""What the Python tests share: the program they compare with and rows in the TAXSIM form."""
import io
import os
import pathlib
import subprocess
import sys

import pandas as pd
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "bench"))
from taxsim_arrays import taxsim_arrays  # noqa: E402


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
    """N rows as numpy arrays (19 columns), the benchmark's, numbered from seed + 1."""
    return taxsim_arrays(seed, n)
