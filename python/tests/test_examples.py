"""The example script runs as shipped: it searches, prints the top hits and,
with matplotlib, draws the picture."""
import importlib.util
import os
import subprocess
import sys

from conftest import SOURCE


def test_search_and_plot_runs(tmp_path):
    picture = tmp_path / "top.png"
    done = subprocess.run([sys.executable, os.path.join(SOURCE, "examples", "search_and_plot.py"),
                           os.path.join(SOURCE, "examples", "globins.fa"),
                           os.path.join(SOURCE, "examples", "globins45.fa"), str(picture)],
                          capture_output=True, text=True, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("MYG_HORSE ") and "vellicor   801.005" in lines[0]
    assert any(line.startswith("top hit MYG_ESCGI: 153 x 153 posteriors") for line in lines)
    if importlib.util.find_spec("matplotlib") is None:
        assert lines[-1] == "matplotlib is not installed: no picture" and not picture.exists()
    else:
        assert picture.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
