"""quorvale.taxsim against `quorvale taxsim` on the same rows, and its refusals."""
import io
import pydoc
import re

import numpy as np
import pandas as pd
import pytest

import quorvale
from conftest import rows_csv, run_taxsim


@pytest.fixture(scope="module")
def varied_csv():
    # 10,000 rows over every status, band, credit and mtr code, every column filled; some rows
    # with cents and with the mtr of the keyword instead of a column.
    text = rows_csv(10000)
    lines = text.splitlines()
    for k in range(1, len(lines), 97):
        fields = lines[k].split(",")
        fields[7] = f"{fields[7]}.37"   # pwages with cents
        fields[11] = f"{fields[11]}.5"  # dividends with a half dollar
        lines[k] = ",".join(fields)
    return "\n".join(lines) + "\n"


def assert_same_columns(ours, theirs):
    assert list(ours.columns) == list(theirs.columns)
    assert len(ours) == len(theirs)
    for column in theirs.columns:
        expected = theirs[column].to_numpy(dtype=np.float64)
        got = ours[column].to_numpy()
        mismatched = np.nonzero(expected != got)[0]
        assert mismatched.size == 0, (
            f"column {column}: rows {mismatched[:5] + 1}: {got[mismatched[:5]]} where the "
            f"command gives {expected[mismatched[:5]]}")


@pytest.mark.parametrize("idtl, args, precision", [
    (2, [], "double"),
    (0, [], "double"),
    (2, ["--single"], "single"),
])
def test_the_command_and_the_module_agree_column_for_column(quorvale_binary, varied_csv, idtl,
                                                            args, precision):
    lines = varied_csv.splitlines()
    where = lines[0].split(",").index("idtl")
    for k in range(1, len(lines)):
        fields = lines[k].split(",")
        fields[where] = str(idtl)
        lines[k] = ",".join(fields)
    text = "\n".join(lines) + "\n"
    frame = pd.read_csv(io.StringIO(text))
    status, theirs, message = run_taxsim(quorvale_binary, text, *args)
    assert status == 0, message
    ours = quorvale.taxsim(frame, idtl=idtl, precision=precision)
    assert_same_columns(ours, theirs)
    # The rows reach the minimum tax, the credits and a refunded earned income credit.
    assert (ours["fiitax"] < 0).any() and (ours["fiitax"] > 10000).any()
    if idtl == 2:
        assert (ours["v27"] > 0).any() and (ours["v24"] > 0).any() and (ours["v25"] > 0).any()


def test_any_subset_of_columns_as_numpy_arrays_of_any_number_type(quorvale_binary):
    # Whole numbers as int32 and int64 arrays, a list, no taxsimid, the mtr of the keyword.
    n = 3000
    i = np.arange(n)
    data = {
        "YEAR": np.full(n, 1990, dtype=np.int32),
        "mstat": [1, 2, 3, 6] * (n // 4),
        "depx": (i % 3).astype(np.int64),
        "pwages": (i * 977 % 150000).astype(np.float32),
        "intrec": i * 13 % 4000,
        "mortgage": np.where(i % 3 == 0, i * 31 % 20000, 0),
    }
    for mtr in (85, 56):
        csv = "year,mstat,depx,pwages,intrec,mortgage,mtr\n" + "".join(
            f"1990,{data['mstat'][k]},{data['depx'][k]},{int(data['pwages'][k])},"
            f"{data['intrec'][k]},{data['mortgage'][k]},{mtr}\n" for k in range(n))
        status, theirs, message = run_taxsim(quorvale_binary, csv)
        assert status == 0, message
        assert_same_columns(quorvale.taxsim(data, idtl=0, mtr=mtr), theirs)


def test_many_threads_give_what_one_gives_and_the_index_is_kept():
    from conftest import generated_rows
    frame = pd.DataFrame(generated_rows(200_000))
    frame.index = frame.index * 10 + 7
    one = quorvale.taxsim(frame, idtl=2, jobs=1)
    many = quorvale.taxsim(frame, idtl=2, jobs=8)
    pd.testing.assert_frame_equal(one, many, check_exact=True)
    assert (one.index == frame.index).all()
    assert (one["taxsimid"].to_numpy() == frame["taxsimid"].to_numpy()).all()
    assert all(one[c].dtype == np.float64 for c in one.columns)


def test_float64_columns_are_read_where_they_lie():
    values = np.arange(10, dtype=np.float64)
    names, arrays, _ = quorvale._columns({"year": np.full(10, 1990.0), "mstat": np.ones(10),
                                          "pwages": values})
    assert arrays[2] is values
    strided = np.arange(20, dtype=np.float64)[::2]
    names, arrays, _ = quorvale._columns({"year": np.full(10, 1990.0), "mstat": np.ones(10),
                                          "pwages": strided})
    assert arrays[2].flags["C_CONTIGUOUS"] and (arrays[2] == strided).all()


# A bad value at row 37 (taxsimid 37): the module's message is the command's without the line.
BAD_VALUES = [
    ("year", "1991"),
    ("mstat", "4"),
    ("depx", "1.5"),
    ("taxsimid", "2.5"),
    ("pwages", "200000000000"),
    ("idtl", "3"),
    ("mtr", "99"),
    ("age1", "-1"),
]


@pytest.mark.parametrize("column, value", BAD_VALUES)
def test_a_bad_row_is_named_with_its_column_as_the_command_names_it(quorvale_binary, column,
                                                                    value):
    lines = rows_csv(60).splitlines()
    header = lines[0].split(",")
    fields = lines[37].split(",")
    fields[header.index(column)] = value
    lines[37] = ",".join(fields)
    text = "\n".join(lines) + "\n"
    status, _, message = run_taxsim(quorvale_binary, text)
    assert status == 2
    expected = re.sub(r", line \d+\)", ")", message.strip().removeprefix("quorvale taxsim: "))
    assert expected.startswith("row 37 (taxsimid ")
    with pytest.raises(ValueError) as raised:
        quorvale.taxsim(pd.read_csv(io.StringIO(text)))
    assert str(raised.value) == expected


@pytest.mark.parametrize("data, words", [
    ({"year": [1990, 1990], "mstat": [1, 1], "pwages": [1000, np.nan]},
     'row 2, column pwages: "nan" is not a number'),
    ({"year": [1990], "mstat": [1], "pwages": [np.inf]}, 'row 1, column pwages: "inf" is not'),
    ({"year": [1990], "mstat": [1], "bonus": [5]},
     "row 1, column bonus: this calculator does not read the column"),
    ({"year": [1990], "pwages": [5]}, "the column mstat is required"),
    ({"year": [1990], "mstat": [1], "MSTAT": [1]}, "the column mstat is twice"),
    ({"year": [1990], "mstat": ["one"]}, "column mstat: the values are not numbers"),
    ({"year": [1990, 1990], "mstat": [1]}, "column mstat: 1 rows, the column year has 2"),
])
def test_bad_input_raises_value_error(data, words):
    with pytest.raises(ValueError, match=re.escape(words)):
        quorvale.taxsim(data)


@pytest.mark.parametrize("keywords, words", [
    ({"idtl": 5}, "idtl 5"),
    ({"precision": "half"}, 'precision "half"'),
    ({"mtr": 3}, "mtr 3"),
    ({"jobs": 0}, "jobs 0"),
])
def test_bad_keywords_raise_value_error(keywords, words):
    with pytest.raises(ValueError, match=re.escape(words)):
        quorvale.taxsim({"year": [1990], "mstat": [1]}, **keywords)


def test_an_unread_column_of_zeros_and_an_empty_input_are_accepted():
    out = quorvale.taxsim({"year": [1990], "mstat": [2], "pwages": [50000], "bonus": [0]}, idtl=0)
    assert list(out.columns) == quorvale.output_columns(0) and len(out) == 1
    empty = quorvale.taxsim({"year": np.zeros(0), "mstat": np.zeros(0)})
    assert list(empty.columns) == quorvale.output_columns(2) and len(empty) == 0


def test_help_reads_as_documentation():
    text = pydoc.render_doc(quorvale.taxsim, renderer=pydoc.plaintext)
    for words in ("idtl", "mtr", "precision", "jobs", "ValueError", "counted from 1",
                  "rounded to cents"):
        assert words in text, words


def test_the_interpreter_runs_other_threads_while_rows_are_computed():
    import threading
    import time
    from conftest import generated_rows
    data = generated_rows(1_500_000)
    counted = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            counted[0] += 1

    counter = threading.Thread(target=count)
    counter.start()
    try:
        time.sleep(0.2)
        before, start = counted[0], time.perf_counter()
        time.sleep(0.2)
        alone = (counted[0] - before) / (time.perf_counter() - start)
        before, start = counted[0], time.perf_counter()
        quorvale.taxsim(data, idtl=2, jobs=1)
        during = (counted[0] - before) / (time.perf_counter() - start)
    finally:
        stop.set()
        counter.join()
    # Holding the lock, the call would let the counter run only between its Python steps.
    assert during > 0.3 * alone, (during, alone)
