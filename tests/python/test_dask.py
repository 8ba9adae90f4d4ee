"""quorvale.dask.taxsim on a LocalCluster of two worker processes: the same result as one
process, the output's columns declared without computing."""
import json
import os
import pathlib

import pandas as pd
import pytest

import quorvale
import quorvale.dask
from conftest import generated_rows

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")


@pytest.fixture(scope="module")
def client():
    # The workers import the module from where this process found it (the build's folder).
    here = str(pathlib.Path(quorvale.__file__).resolve().parents[1])
    paths = [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
    os.environ["PYTHONPATH"] = os.pathsep.join([here] + paths)
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       dashboard_address=None, silence_logs=40)
    with distributed.Client(cluster) as c:
        yield c
    cluster.close()


def test_a_million_rows_in_eight_partitions_give_the_single_process_result(client):
    frame = pd.DataFrame(generated_rows(1_000_000))
    ddf = dd.from_pandas(frame, npartitions=8)
    assert ddf.npartitions == 8
    lazy = quorvale.dask.taxsim(ddf, idtl=2)
    # The columns are known before anything is computed.
    assert list(lazy.columns) == quorvale.output_columns(2)
    assert all(str(t) == "float64" for t in lazy.dtypes)
    got = client.compute(lazy).result()
    # Computed in the workers' processes, not this one.
    pids = client.run(os.getpid)
    assert len(pids) == 2 and os.getpid() not in pids.values()
    expected = quorvale.taxsim(frame, idtl=2)
    pd.testing.assert_frame_equal(got, expected, check_exact=True)


def test_a_bad_row_raises_value_error_from_its_partition(client):
    frame = pd.DataFrame(generated_rows(4000))
    frame.loc[3500, "mstat"] = 5
    ddf = dd.from_pandas(frame, npartitions=4)
    with pytest.raises(ValueError, match=r"row 501 \(taxsimid 3501\), column mstat"):
        client.compute(quorvale.dask.taxsim(ddf, idtl=0)).result()


def test_a_reform_reaches_every_partition(client, tmp_path):
    frame = pd.DataFrame(generated_rows(6000))
    reform = {"exemptionAmount": 2500, "standardDeduction": {"single": 3600}}
    path = tmp_path / "reform.json"
    path.write_text(json.dumps(reform))
    expected = quorvale.taxsim(frame, idtl=2, reform=reform)
    assert not expected.equals(quorvale.taxsim(frame, idtl=2))
    for given in (reform, path):
        lazy = quorvale.dask.taxsim(dd.from_pandas(frame, npartitions=3), idtl=2, reform=given)
        got = client.compute(lazy).result()
        pd.testing.assert_frame_equal(got, expected, check_exact=True)


def test_a_refused_reform_raises_before_anything_is_computed():
    ddf = dd.from_pandas(pd.DataFrame(generated_rows(100)), npartitions=2)
    with pytest.raises(ValueError, match=r"^rates: 1\.5 is not a rate from 0 to 1$"):
        quorvale.dask.taxsim(ddf, reform={"rates": [1.5]})
