"""The example notebook, executed by nbconvert with the quarn kernel, gives the outputs it was
saved with: every result, the boxed tables, and the error of its last cell."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
NOTEBOOK = ROOT / "docs" / "tour.ipynb"


def outputs_of(notebook):
    """Per code cell, what each output shows: its kind and its text, html or error name."""
    cells = json.loads(notebook.read_text())["cells"]
    return [[(o["output_type"], o.get("data", {}).get("text/plain"), o.get("data", {}).get("text/html"),
              o.get("ename")) for o in cell["outputs"]]
            for cell in cells if cell["cell_type"] == "code"]


class ExampleNotebook(unittest.TestCase):
    def test_executes_to_its_saved_outputs(self):
        with tempfile.TemporaryDirectory() as work:
            env = dict(os.environ, JUPYTER_DATA_DIR=os.path.join(work, "jupyter"))
            subprocess.run([str(ROOT / "scripts" / "install-kernel.sh")], env=env, check=True,
                           stdout=subprocess.DEVNULL, timeout=600)
            executed = Path(work) / "tour.ipynb"
            shutil.copy(NOTEBOOK, executed)
            subprocess.run([sys.executable, "-m", "nbconvert", "--to", "notebook", "--execute", "--inplace",
                            "--ExecutePreprocessor.timeout=120", str(executed)],
                           env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
            expected, got = outputs_of(NOTEBOOK), outputs_of(executed)
            self.assertTrue(any(expected), "the saved notebook holds its outputs")
            self.assertEqual(got, expected)


if __name__ == "__main__":
    unittest.main()
