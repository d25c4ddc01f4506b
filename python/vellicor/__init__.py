"""vellicor: finite-temperature local alignment scores of protein pairs.

The numbers are the command line's: every call runs the program's own run
model and modes (libvellicor), so a value printed by ``vellicor`` and the one
returned here are the same double, and the TSV figures of ``search`` are the
same text.

    >>> import vellicor
    >>> r = vellicor.temperature("HEAGAWGHEE", "PAWHEAE", T=1.0)
    >>> r.vellicor, r.opt_score

Sequences are ``str`` (letters), Biopython ``SeqRecord`` objects (anything
with ``.seq`` and ``.id``) or FASTA paths (plain or gzip; a ``str`` holding
a '/' or a '.', or an ``os.PathLike``). Matrices are catalogue names, matrix
files, ``vellicor.Matrix`` objects, dicts of pair scores, or 2-D tables made
with ``vellicor.matrix(table, alphabet)``.

Errors: ``ValueError`` for bad letters and refused options, ``OSError`` for
files, ``vellicor.RangeError`` (a ``ValueError``) for values beyond the
program's range; the messages are the command line's. The computation runs
without the GIL; Ctrl-C stops a long search between pairs.
"""
from __future__ import annotations

import collections
import dataclasses
import os
import warnings
from typing import Any, Iterable, Iterator, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _vellicor
from ._vellicor import Matrix, RangeError

__version__: str = _vellicor.version()
__all__ = ["Matrix", "RangeError", "matrix", "catalogue", "read_fasta", "format_number", "temperature",
           "kbest", "shuffle", "entropy", "align", "significance", "posterior", "search", "all_vs_all",
           "Results", "TemperatureResult", "KBestResult", "Alignment", "NullSummary", "Significance"]


def format_number(value: float) -> str:
    """``value`` as every report of the program prints a double (six significant digits)."""
    return _vellicor.format_number(float(value))


def catalogue() -> List[str]:
    """The names of the built-in matrices, as ``vellicor --list-matrices`` prints them."""
    return _vellicor.Matrix.catalogue()


def read_fasta(path: Union[str, os.PathLike]) -> List[Tuple[str, str]]:
    """Every record of a FASTA file (plain or gzip) as ``(id, letters)``."""
    return _vellicor.read_fasta(os.fspath(path))


def matrix(table: Any, alphabet: Optional[str] = None, name: str = "matrix") -> Matrix:
    """A substitution matrix from a name, a file, a dict or a 2-D table.

    A dict maps pairs of letters to scores, as ``{("A", "R"): -1, ...}``,
    ``{"AR": -1, ...}`` or ``{"A": {"R": -1, ...}, ...}``; a 2-D table (a
    list of rows or a NumPy array) needs its ``alphabet``, one letter per row
    and column. The table is read by the matrix file reader, with its rules
    (every amino acid letter but B, Z and '-' is required) and messages.
    """
    if isinstance(table, Matrix):
        return table
    if isinstance(table, (str, os.PathLike)):
        return Matrix.named(os.fspath(table))
    if isinstance(table, dict):
        scores = {}
        for key, value in table.items():
            if isinstance(value, dict):
                for second, score in value.items():
                    scores[(str(key), str(second))] = score
            else:
                first, second = tuple(key)
                scores[(str(first), str(second))] = value
        letters = "".join(sorted({letter for pair in scores for letter in pair}))
        values = []
        for first in letters:
            for second in letters:
                if (first, second) not in scores:
                    raise ValueError(f"vellicor: matrix '{name}': no score for {first}{second}")
                values.append(int(scores[(first, second)]))
        return Matrix.from_table(letters, values, name)
    if alphabet is None:
        raise TypeError("a 2-D matrix needs its alphabet: vellicor.matrix(table, alphabet)")
    rows = np.asarray(table)
    if rows.ndim != 2 or rows.shape != (len(alphabet), len(alphabet)):
        raise ValueError(f"vellicor: matrix '{name}': a {len(alphabet)} x {len(alphabet)} table is needed "
                         f"for the alphabet {alphabet!r}, not one of shape {rows.shape}")
    if not np.all(rows == np.round(rows)):
        raise ValueError(f"vellicor: matrix '{name}': scores are integers")
    return Matrix.from_table(alphabet, [int(v) for v in rows.reshape(-1)], name)


def _is_path(source: Any) -> bool:
    return isinstance(source, os.PathLike) or (isinstance(source, str) and ("/" in source or "." in source))


def _record(source: Any, default_id: str) -> Tuple[str, str]:
    """One sequence as (id, letters): a str, a SeqRecord, or a file's first record."""
    if _is_path(source):
        records = read_fasta(source)
        if not records:
            raise ValueError(f"vellicor: {os.fspath(source)} holds no records")
        return records[0]
    if isinstance(source, str):
        return default_id, source
    if hasattr(source, "seq") and hasattr(source, "id"):
        return str(source.id), str(source.seq)
    if isinstance(source, tuple) and len(source) == 2:
        return str(source[0]), str(source[1])
    raise TypeError(f"a sequence is a str, a SeqRecord or a FASTA path, not {type(source).__name__}")


def _records(source: Any) -> List[Tuple[str, str]]:
    """Many sequences: a FASTA path (all its records), one sequence, or an iterable of them."""
    if _is_path(source):
        return read_fasta(source)
    if isinstance(source, str) or (hasattr(source, "seq") and hasattr(source, "id")):
        return [_record(source, "seq1")]
    return [_record(item, f"seq{k + 1}") for k, item in enumerate(source)]


def _temperatures(T: Any) -> Tuple[List[float], bool]:
    """The temperatures and whether one was given as a scalar."""
    if np.ndim(T) == 0:
        return [float(T)], True
    return [float(t) for t in np.asarray(T, dtype=float).reshape(-1)], False


def _settings(T: Any = 1.0, matrix_: Any = "blosum62", open: int = 11, ext: int = 1, word: Optional[int] = None,
              minw: int = 1, kbest: int = 100, align: bool = False, shuffles: int = 0, window: int = 0,
              database_size: Optional[float] = None, threads: Optional[int] = None) -> _vellicor.Settings:
    settings = _vellicor.Settings()
    settings.matrix = matrix(matrix_)
    settings.temperatures = _temperatures(T)[0]
    settings.open, settings.ext = int(open), int(ext)
    settings.word = None if word is None else int(word)
    settings.minw = int(minw)
    settings.kbest = int(kbest)
    settings.align = bool(align)
    settings.shuffles, settings.shuffle_window = int(shuffles), int(window)
    settings.database_size = 0.0 if database_size is None else float(database_size)
    if threads is not None and int(threads) < 1:
        raise ValueError(f"vellicor: threads must be at least 1 (got {threads})")
    settings.threads = 0 if threads is None else int(threads)
    return settings


def _pair(a: Any, b: Any) -> List[Tuple[str, str]]:
    return [_record(a, "seq1"), _record(b, "seq2")]


@dataclasses.dataclass(frozen=True)
class Alignment:
    """An alignment: 1-based inclusive coordinates (0 when empty), identity
    over all columns, the CIGAR (M pair, I query letter against a gap, D
    target letter against a gap), the aligned strings, and the columns as
    0-based (query, target) positions, -1 for a gap."""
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

    @staticmethod
    def _of(bound: Any) -> "Alignment":
        return Alignment(bound.score, bound.query_start, bound.query_end, bound.target_start, bound.target_end,
                         bound.identity, bound.cigar, bound.aligned_query, bound.aligned_target,
                         [tuple(c) for c in bound.columns])


@dataclasses.dataclass(frozen=True)
class NullSummary:
    """A score against its shuffled null sample: mean, sd, z, the Gumbel fit
    (location, scale) and its p-value, the empirical p-value, and the
    E-value when the run has a database size."""
    mean: float
    sd: float
    z: float
    location: float
    scale: float
    p: float
    p_empirical: float
    evalue: Optional[float]

    @staticmethod
    def _of(bound: Any) -> "NullSummary":
        return NullSummary(bound.mean, bound.sd, bound.z, bound.location, bound.scale, bound.p, bound.p_empirical,
                           bound.evalue)


@dataclasses.dataclass(frozen=True)
class Significance:
    """How surprising the scores are: ``shuffles`` shuffles of the target;
    ``vellicor`` one summary per temperature (a single one for a scalar T)."""
    shuffles: int
    opt_score: NullSummary
    vellicor: Union[NullSummary, List[NullSummary]]


@dataclasses.dataclass(frozen=True)
class TemperatureResult:
    """The vellicor T*ln Z and the optimal score of a pair. ``temperature``
    and ``vellicor`` are floats for a scalar T, float64 arrays for a list or
    array of temperatures."""
    temperature: Union[float, np.ndarray]
    vellicor: Union[float, np.ndarray]
    opt_score: int
    word_length: Optional[int] = None
    alignment: Optional[Alignment] = None
    significance: Optional[Significance] = None

    @staticmethod
    def _of(bound: Any, scalar: bool) -> "TemperatureResult":
        significance = None
        if bound.significance is not None:
            summaries = [NullSummary._of(s) for s in bound.significance.vellicor]
            significance = Significance(bound.significance.shuffles, NullSummary._of(bound.significance.opt_score),
                                        summaries[0] if scalar else summaries)
        pick = (lambda values: values[0]) if scalar else (lambda values: np.asarray(values, dtype=np.float64))
        return TemperatureResult(pick(bound.temperatures), pick(bound.vellicors), bound.opt_score,
                                 bound.word_length,
                                 None if bound.alignment is None else Alignment._of(bound.alignment),
                                 significance)


@dataclasses.dataclass(frozen=True)
class KBestResult:
    """The scores of the k best non-intersecting alignments, in the order
    found, their sum (the report's sum_of_kbest), and with ``align`` the
    alignments."""
    scores: List[int]
    sum: int
    alignments: List[Alignment]


def temperature(a: Any, b: Any, T: Any = 1.0, matrix: Any = "blosum62", open: int = 11, ext: int = 1,
                word: Optional[int] = None, minw: int = 1, *, align: bool = False,
                threads: Optional[int] = None) -> TemperatureResult:
    """The vellicor T*ln Z of ``a`` against ``b`` beside the optimal score
    (``vellicor -t T``); with ``word`` the best-word variants (``--word``);
    T a number, or a list or array of temperatures (a scan)."""
    _, scalar = _temperatures(T)
    settings = _settings(T, matrix, open, ext, word, minw, align=align, threads=threads)
    return TemperatureResult._of(_vellicor.temperature(_pair(a, b), settings), scalar)


def shuffle(a: Any, b: Any, T: float = 1.0, matrix: Any = "blosum62", open: int = 11,
            ext: int = 1) -> TemperatureResult:
    """Temperature mode against the fixed-seed shuffle of ``b`` (``vellicor --shuffle T``)."""
    settings = _settings(T, matrix, open, ext)
    return TemperatureResult._of(_vellicor.shuffle(_pair(a, b), settings), True)


def kbest(a: Any, b: Any, k: int = 100, matrix: Any = "blosum62", open: int = 11, ext: int = 1, *,
          align: bool = False) -> KBestResult:
    """The k best non-intersecting local alignments' scores (``vellicor -k K``)."""
    bound = _vellicor.kbest(_pair(a, b), _settings(1.0, matrix, open, ext, kbest=k, align=align))
    return KBestResult(list(bound.scores), bound.sum, [Alignment._of(x) for x in bound.alignments])


def entropy(a: Any, b: Any) -> float:
    """1/D of the two compositions, 1e10 when alike (``vellicor --entropy``)."""
    return _vellicor.entropy(_pair(a, b))


def align(a: Any, b: Any, matrix: Any = "blosum62", open: int = 11, ext: int = 1) -> Alignment:
    """The optimal local alignment (``vellicor -t 1 --align``)."""
    return Alignment._of(_vellicor.align(_pair(a, b), _settings(1.0, matrix, open, ext)))


def significance(a: Any, b: Any, T: Any = 1.0, shuffles: int = 100, matrix: Any = "blosum62", open: int = 11,
                 ext: int = 1, word: Optional[int] = None, minw: int = 1, *, window: int = 0,
                 database_size: Optional[float] = None, threads: Optional[int] = None) -> Significance:
    """How surprising the scores are, from ``shuffles`` shuffles of ``b``
    (``vellicor -t T --shuffles N``); ``result.significance`` of
    ``temperature`` with the same figures."""
    _, scalar = _temperatures(T)
    settings = _settings(T, matrix, open, ext, word, minw, shuffles=shuffles, window=window,
                         database_size=database_size, threads=threads)
    result = TemperatureResult._of(_vellicor.temperature(_pair(a, b), settings), scalar)
    assert result.significance is not None
    return result.significance


def posterior(a: Any, b: Any, T: float = 1.0, matrix: Any = "blosum62", open: int = 11,
              ext: int = 1) -> np.ndarray:
    """The pair posteriors at T as a float64 array of len(a) x len(b): the
    probability that letter i of ``a`` is aligned with letter j of ``b``
    (the numbers ``--posterior`` writes; the array's sum is the expected
    number of aligned pairs). The array holds the library's own buffer."""
    array, _, _, _, _ = _vellicor.posterior(_pair(a, b), _settings(T, matrix, open, ext))
    return array


_TEXT_COLUMNS = {"query", "target", "cigar"}


def _cell(column: str, text: str) -> Any:
    if column in _TEXT_COLUMNS:
        return text
    try:
        return int(text)
    except ValueError:
        return float(text)


class Results:
    """The rows of a many-pairs run, in the order the TSV lists them. Each
    row is a named tuple whose fields are the TSV's columns (``columns``),
    numbers as the TSV prints them. ``errors`` lists the pairs whose
    computation failed, as (query, target, message)."""

    def __init__(self, columns: Sequence[str], rows: Iterable[Sequence[str]], errors: Sequence[Tuple[str, str, str]]):
        self.columns: List[str] = list(columns)
        self.Row = collections.namedtuple("Row", self.columns)
        self._rows = [self.Row(*(_cell(c, v) for c, v in zip(self.columns, row))) for row in rows]
        self.errors: List[Tuple[str, str, str]] = list(errors)

    def __iter__(self) -> Iterator[Any]:
        return iter(self._rows)

    def __len__(self) -> int:
        return len(self._rows)

    def to_pandas(self) -> Any:
        """The rows as a pandas DataFrame with the TSV's columns (pandas is needed for this call only)."""
        import pandas

        return pandas.DataFrame(self._rows, columns=self.columns)


def _sorted(sort: Optional[str]) -> Optional[bool]:
    if sort is None:
        return None
    if sort not in ("evalue", "none"):
        raise ValueError(f"vellicor: sort is 'evalue' or 'none' (got {sort!r})")
    return sort == "evalue"


def _batch(mode: str, queries: List[Tuple[str, str]], targets: List[Tuple[str, str]], self_pairs: bool,
           shard: Optional[Tuple[int, int]], settings: _vellicor.Settings, sort: Optional[bool] = None,
           evalue: Optional[float] = None, max_hits: Optional[int] = None) -> Results:
    if mode not in ("temperature", "kbest", "shuffle", "entropy"):
        raise ValueError(f"vellicor: mode is temperature, kbest, shuffle or entropy (got {mode!r})")
    index, count = shard if shard is not None else (1, 1)
    if max_hits is not None and max_hits < 1:
        raise ValueError(f"vellicor: --max-hits must be at least 1 (got {max_hits})")
    columns, rows, errors = _vellicor.batch(mode, queries, targets, self_pairs, int(index), int(count), settings,
                                            sort, evalue, int(max_hits or 0))
    names = [(queries[q][0], (targets or queries)[t][0], message) for q, t, message in errors]
    for query, target, message in names:
        warnings.warn(f"vellicor: pair ({query}, {target}): {message}", RuntimeWarning, stacklevel=3)
    return Results(columns, rows, names)


def search(queries: Any, targets: Any, T: Any = 1.0, threads: Optional[int] = None, evalue: Optional[float] = None,
           max_hits: Optional[int] = None, *, mode: str = "temperature", matrix: Any = "blosum62", open: int = 11,
           ext: int = 1, word: Optional[int] = None, minw: int = 1, k: int = 100, align: bool = False,
           shuffles: int = 0, window: int = 0, database_size: Optional[float] = None,
           shard: Optional[Tuple[int, int]] = None, sort: str = "evalue") -> Results:
    """Every query against every target (``vellicor --query Q --target D``),
    on ``threads`` threads (None: every core); the rows are the TSV's, in
    its order, whatever the thread count: each query's hits sorted by
    E-value, then score (``sort="none"``: in target order, ``--sort none``).
    ``evalue`` keeps the hits whose E-value is at most that (``--evalue``);
    ``max_hits`` keeps the best that many of each query (``--max-hits``).
    ``mode`` is "temperature", "kbest", "shuffle" or "entropy";
    ``shard=(i, n)`` runs slice i of n (``--shard i/n``)."""
    settings = _settings(T, matrix, open, ext, word, minw, kbest=k, align=align, shuffles=shuffles, window=window,
                         database_size=database_size, threads=threads)
    target_records = _records(targets)
    if not target_records:
        raise ValueError("vellicor: no target records")
    return _batch(mode, _records(queries), target_records, False, shard, settings, _sorted(sort), evalue,
                  max_hits)


def all_vs_all(records: Any, T: Any = 1.0, threads: Optional[int] = None, *, self: bool = False,
               mode: str = "temperature", matrix: Any = "blosum62", open: int = 11, ext: int = 1,
               word: Optional[int] = None, minw: int = 1, k: int = 100, align: bool = False, shuffles: int = 0,
               window: int = 0, database_size: Optional[float] = None,
               shard: Optional[Tuple[int, int]] = None, sort: str = "none") -> Results:
    """Every record against every later one (``vellicor --all-vs-all``;
    ``self=True`` adds each against itself), rows as ``search``'s, in pair
    order (``sort="evalue"``: each record's hits sorted as ``search``'s)."""
    settings = _settings(T, matrix, open, ext, word, minw, kbest=k, align=align, shuffles=shuffles, window=window,
                         database_size=database_size, threads=threads)
    return _batch(mode, _records(records), [], self, shard, settings, _sorted(sort))
