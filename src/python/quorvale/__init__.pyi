import os
from typing import Any, Dict, List, Mapping, Optional, Union

import pandas as pd

Reform = Union[None, str, os.PathLike[str], Mapping[str, Any]]

def law() -> Dict[str, Any]: ...
def input_columns() -> List[str]: ...
def output_columns(idtl: int = ...) -> List[str]: ...
def taxsim(
    data: Union[pd.DataFrame, Mapping[str, Any]],
    *,
    idtl: int = ...,
    mtr: float = ...,
    precision: str = ...,
    jobs: Optional[int] = ...,
    reform: Reform = ...,
) -> pd.DataFrame: ...
