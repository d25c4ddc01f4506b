# Type hints of the package vellicor (the compiled half is vellicor._vellicor).
import os
from typing import Any, Iterable, Iterator, List, Mapping, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np

__version__: str

SequenceLike = Union[str, os.PathLike, Any]  # letters, a SeqRecord (.seq, .id), or a FASTA path
Temperatures = Union[float, Sequence[float], np.ndarray]
MatrixLike = Union[str, os.PathLike, "Matrix", Mapping[Any, Any]]

class RangeError(ValueError): ...

class Matrix:
    @staticmethod
    def named(name_or_path: str) -> Matrix: ...
    @staticmethod
    def from_table(alphabet: str, scores: Sequence[int], name: str = ...) -> Matrix: ...
    @staticmethod
    def catalogue() -> List[str]: ...
    @property
    def name(self) -> str: ...
    def score(self, first: str, second: str) -> int: ...

def format_number(value: float) -> str: ...
def catalogue() -> List[str]: ...
def read_fasta(path: Union[str, os.PathLike]) -> List[Tuple[str, str]]: ...
def matrix(table: Any, alphabet: Optional[str] = ..., name: str = ...) -> Matrix: ...

class Alignment:
    score: int
    query_start: int
    query_end: int
    target_start: int
    target_end: int
    identity: float
    cigar: str
    aligned_query: str
    aligned_target: str
    columns: List[Tuple[int, int]]

class NullSummary:
    mean: float
    sd: float
    z: float
    location: float
    scale: float
    p: float
    p_empirical: float
    evalue: Optional[float]

class Significance:
    shuffles: int
    opt_score: NullSummary
    vellicor: Union[NullSummary, List[NullSummary]]

class TemperatureResult:
    temperature: Union[float, np.ndarray]
    vellicor: Union[float, np.ndarray]
    opt_score: int
    word_length: Optional[int]
    alignment: Optional[Alignment]
    significance: Optional[Significance]

class KBestResult:
    scores: List[int]
    sum: int
    alignments: List[Alignment]

class Results:
    columns: List[str]
    errors: List[Tuple[str, str, str]]
    def __iter__(self) -> Iterator[NamedTuple]: ...
    def __len__(self) -> int: ...
    def to_pandas(self) -> Any: ...  # pandas.DataFrame

def temperature(a: SequenceLike, b: SequenceLike, T: Temperatures = ..., matrix: MatrixLike = ...,
                open: int = ..., ext: int = ..., word: Optional[int] = ..., minw: int = ..., *,
                align: bool = ..., threads: Optional[int] = ...) -> TemperatureResult: ...
def shuffle(a: SequenceLike, b: SequenceLike, T: float = ..., matrix: MatrixLike = ..., open: int = ...,
            ext: int = ...) -> TemperatureResult: ...
def kbest(a: SequenceLike, b: SequenceLike, k: int = ..., matrix: MatrixLike = ..., open: int = ...,
          ext: int = ..., *, align: bool = ...) -> KBestResult: ...
def entropy(a: SequenceLike, b: SequenceLike) -> float: ...
def align(a: SequenceLike, b: SequenceLike, matrix: MatrixLike = ..., open: int = ...,
          ext: int = ...) -> Alignment: ...
def significance(a: SequenceLike, b: SequenceLike, T: Temperatures = ..., shuffles: int = ...,
                 matrix: MatrixLike = ..., open: int = ..., ext: int = ..., word: Optional[int] = ...,
                 minw: int = ..., *, window: int = ..., database_size: Optional[float] = ...,
                 threads: Optional[int] = ...) -> Significance: ...
def posterior(a: SequenceLike, b: SequenceLike, T: float = ..., matrix: MatrixLike = ..., open: int = ...,
              ext: int = ...) -> np.ndarray: ...
def search(queries: Union[SequenceLike, Iterable[SequenceLike]], targets: Union[SequenceLike, Iterable[SequenceLike]],
           T: Temperatures = ..., threads: Optional[int] = ..., evalue: Optional[float] = ...,
           max_hits: Optional[int] = ..., *, mode: str = ..., matrix: MatrixLike = ..., open: int = ...,
           ext: int = ..., word: Optional[int] = ..., minw: int = ..., k: int = ..., align: bool = ...,
           shuffles: int = ..., window: int = ..., database_size: Optional[float] = ...,
           shard: Optional[Tuple[int, int]] = ..., sort: str = ...) -> Results: ...
def all_vs_all(records: Union[SequenceLike, Iterable[SequenceLike]], T: Temperatures = ...,
               threads: Optional[int] = ..., *, self: bool = ..., mode: str = ..., matrix: MatrixLike = ...,
               open: int = ..., ext: int = ..., word: Optional[int] = ..., minw: int = ..., k: int = ...,
               align: bool = ..., shuffles: int = ..., window: int = ..., database_size: Optional[float] = ...,
               shard: Optional[Tuple[int, int]] = ..., sort: str = ...) -> Results: ...
