from typing import Any, List, Mapping, Optional, Union

import pandas as pd

def input_columns() -> List[str]: ...
def output_columns(idtl: int = ...) -> List[str]: ...
def taxsim(
    data: Union[pd.DataFrame, Mapping[str, Any]],
    *,
    idtl: int = ...,
    mtr: float = ...,
    precision: str = ...,
    jobs: Optional[int] = ...,
) -> pd.DataFrame: ...
