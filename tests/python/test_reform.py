"""quorvale.law() and reform= of quorvale.taxsim: the reformed law as `quorvale taxsim --reform`
computes it, the law itself a reform that changes nothing, a refused reform a ValueError."""
import io
import json
import pathlib
import subprocess

import pandas as pd
import pytest

import quorvale
from conftest import generated_rows, rows_csv, run_taxsim

SINGLE_30000 = {"taxsimid": [1], "year": [1990], "mstat": [1], "pwages": [30000]}


def test_a_larger_exemption_lowers_the_tax_of_a_single_filer():
    before = quorvale.taxsim(SINGLE_30000, idtl=0)
    after = quorvale.taxsim(SINGLE_30000, idtl=0, reform={"exemptionAmount": 2500})
    assert before["fiitax"][0] == 4387.50
    assert after["fiitax"][0] == 4261.50


@pytest.mark.parametrize("as_path", [str, pathlib.Path])
def test_a_reform_file_or_dict_gives_the_command_result(quorvale_binary, tmp_path, as_path):
    reform = {"exemptionAmount": 2500, "standardDeduction": {"single": 3600}}
    path = tmp_path / "reform.json"
    path.write_text(json.dumps(reform))
    text = rows_csv(400)
    status, expected, message = run_taxsim(quorvale_binary, text, "--reform", str(path))
    assert status == 0, message
    rows = pd.read_csv(io.StringIO(text))
    from_dict = quorvale.taxsim(rows, idtl=2, reform=reform)
    from_file = quorvale.taxsim(rows, idtl=2, reform=as_path(path))
    pd.testing.assert_frame_equal(from_dict, expected, check_exact=True, check_dtype=False)
    pd.testing.assert_frame_equal(from_file, from_dict, check_exact=True)
    assert not from_dict.equals(quorvale.taxsim(rows, idtl=2))


def test_the_law_as_a_reform_changes_nothing(tmp_path):
    law = quorvale.law()
    assert law["exemptionAmount"]["value"] == 2050
    assert all(set(p) == {"description", "value"} for p in law.values())
    rows = generated_rows(2000)
    plain = quorvale.taxsim(rows, idtl=2)
    pd.testing.assert_frame_equal(quorvale.taxsim(rows, idtl=2, reform=law), plain,
                                  check_exact=True)
    path = tmp_path / "law.json"
    path.write_text(json.dumps(law))
    pd.testing.assert_frame_equal(quorvale.taxsim(rows, idtl=2, reform=path), plain,
                                  check_exact=True)


@pytest.mark.parametrize("reform, message", [
    ({"rates": [1.5]}, r"^rates: 1\.5 is not a rate from 0 to 1$"),
    ({"noSuchParameter": 1}, r"^noSuchParameter: unknown name$"),
    ({"exemptionAmount": -5}, r"^exemptionAmount: "),
    ({"exemptionAmount": "lots"}, r"^exemptionAmount: "),
])
def test_a_refused_reform_raises_value_error_naming_the_parameter(reform, message):
    with pytest.raises(ValueError, match=message):
        quorvale.taxsim(SINGLE_30000, reform=reform)


def test_a_refused_reform_file_is_named_as_law_check_names_it(quorvale_binary, tmp_path):
    path = tmp_path / "bad.json"
    path.write_text('{"rates": [1.5]}')
    done = subprocess.run([quorvale_binary, "law", "--check", str(path)], capture_output=True,
                          text=True)
    assert done.returncode == 2
    with pytest.raises(ValueError) as raised:
        quorvale.taxsim(SINGLE_30000, reform=path)
    assert done.stderr.strip() == f"quorvale law: {raised.value}"


@pytest.mark.parametrize("reform, error", [
    ("/no/such/reform.json", ValueError),
    (42, TypeError),
])
def test_a_reform_that_cannot_be_read_is_refused(reform, error):
    with pytest.raises(error, match="reform"):
        quorvale.taxsim(SINGLE_30000, reform=reform)


@pytest.mark.parametrize("content", [
    None,                                  # no such file
    "folder",                              # a folder
    b"{" + b" " * (1 << 20) + b"}",        # beyond a mebibyte
    b'{"rates": [0.15, 0.28, 0.33], "x\xff": 1}',  # not UTF-8
], ids=["missing", "folder", "too large", "not UTF-8"])
def test_a_reform_file_the_command_refuses_is_refused_with_its_words(quorvale_binary, tmp_path,
                                                                    content):
    path = tmp_path / "reform.json"
    if content == "folder":
        path.mkdir()
    elif content is not None:
        path.write_bytes(content)
    done = subprocess.run([quorvale_binary, "taxsim", "--reform", str(path)], input="",
                          capture_output=True, text=True)
    assert done.returncode != 0
    with pytest.raises(ValueError) as raised:
        quorvale.taxsim(SINGLE_30000, reform=path)
    assert done.stderr.strip() == f"quorvale taxsim: {raised.value}"
