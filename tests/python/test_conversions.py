"""The Python module's conversions: each value goes into the workspace, the interpreter shows
what it holds (type code, shape, a computation on it), and the value comes back unchanged."""
import os
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "python"))
import quarn  # noqa: E402
from quarn import Box  # noqa: E402

q = quarn.Interpreter()


class RoundTrips(unittest.TestCase):
    # value, the type code 3!:0 reports, the shape $ shows, a sentence on v and its display
    CASES = [
        ("integer table", [[1, -2, 3], [4, 5, 2147483647]], 4, "2 3", "+/ , 1 2 { , v", "1"),
        ("float list", [0.5, -1.25, 1e300], 8, "3", "+/ 2 {. v", "_0.75"),
        ("text", "Quarn é", 2, "8", "|. 5 {. v", "nrauQ"),
        ("box of mixed items", [Box(1), Box("ab"), Box([1.5, 2.5]), Box([Box(3+4j), Box([])])],
         32, "4", "# > 3 { v", "2"),
        ("empty list", [], 1, "0", "# v", "0"),
        ("complex numbers", [1 + 2j, -3.5j, 2], 16, "3", "+/ v", "3j_1.5"),
        ("boolean list", [True, False, True], 1, "3", "+/ v", "2"),
        ("character table", ["ab", "cd"], 2, "2 2", ", v", "abcd"),
        ("scalar", 7, 4, "", "v * 6", "42"),
        ("boxed scalar", Box("in a box"), 32, "", "# > v", "8"),
        ("rank 3", [[[1, 2]], [[3, 4]]], 4, "2 1 2", "+/ , v", "10"),
    ]

    def test_round_trips(self):
        for label, value, type_code, shape, sentence, shown in self.CASES:
            with self.subTest(label):
                q["v"] = value
                self.assertEqual(q.run("3!:0 v"), f"{type_code}\n")
                self.assertEqual(q.run("$ v"), f"{shape}\n")
                self.assertEqual(q.run(sentence), f"{shown}\n")
                self.assertEqual(q["v"], value)

    def test_values_from_sentences(self):
        self.assertEqual(q.eval("i. 2 3"), [[0, 1, 2], [3, 4, 5]])
        self.assertEqual(q.eval("3j4 * 1j1"), -1 + 7j)
        self.assertEqual(q.eval("'a'"), "a")
        self.assertEqual(q.eval("1 2 ; 'x'"), [Box([1, 2]), Box("x")])
        self.assertIs(q.eval("a =: 1"), None)
        self.assertEqual(q.eval("0 3 $ 0"), [])
        self.assertEqual(q.eval("2 0 $ 0"), [[], []])

    def test_what_does_not_fit(self):
        q["big"] = 2**40
        self.assertEqual(q.run("3!:0 big"), "8\n")  # beyond 32 bits: floating, as overflow gives
        with self.assertRaises(ValueError):
            q["ragged"] = [[1, 2], [3]]
        with self.assertRaises(TypeError):
            q["mixed"] = [[1, 2], "ab"]
        with self.assertRaises(quarn.QuarnError) as caught:
            q["too big"] = 1
        self.assertEqual(caught.exception.message, "ill-formed name")
        with self.assertRaises(quarn.QuarnError) as caught:
            q["huge"] = list(range(20000))
        self.assertEqual(caught.exception.message, "limit error")
        q.run("f =: +/")
        with self.assertRaises(TypeError):
            q["f"]

    def test_errors_and_output_stay_apart(self):
        outcome = q.execute("1 + 'a'")
        self.assertEqual((outcome.status, outcome.message, outcome.output), (3, "domain error", b""))
        with self.assertRaises(quarn.QuarnError) as caught:
            q.run("undefined_name")
        self.assertEqual((caught.exception.status, caught.exception.message), (17, "value error"))
        self.assertIs(quarn.Interpreter(), q)


class CtrlC(unittest.TestCase):
    # An interrupt that lands before the sentence has begun is Python's own: the script tries again.
    SCRIPT = """
import quarn
q = quarn.Interpreter()
q["kept"] = 5
print("ready", flush=True)
while True:
    try:
        q.run(">:^:_ ] 0")
    except quarn.QuarnError as error:
        print(error.message, q["kept"])
        break
    except KeyboardInterrupt:
        pass
"""

    def test_breaks_the_running_sentence_and_keeps_the_names(self):
        env = dict(os.environ, PYTHONPATH=str(Path(__file__).resolve().parents[2] / "python"))
        child = subprocess.Popen([sys.executable, "-c", self.SCRIPT], stdout=subprocess.PIPE, text=True, env=env)
        self.assertEqual(child.stdout.readline(), "ready\n")
        deadline = time.monotonic() + 60
        while child.poll() is None and time.monotonic() < deadline:
            time.sleep(0.3)
            child.send_signal(signal.SIGINT)
        output, _ = child.communicate(timeout=10)
        self.assertEqual(output, "break 5\n")


class NumPyArrays(unittest.TestCase):
    def setUp(self):
        try:
            import numpy
        except ImportError:
            self.skipTest("NumPy is not installed")
        self.np = numpy

    def test_round_trips(self):
        np = self.np
        cases = [np.arange(6, dtype=np.int64).reshape(2, 3), np.array([0.5, 2.0]),
                 np.array([1 + 1j, 2j]), np.array([True, False]), np.zeros((0,), dtype=np.float64)]
        for array in cases:
            with self.subTest(str(array.dtype)):
                q["n"] = array
                back = q.get("n", numpy=True)
                self.assertEqual(back.shape, array.shape)
                np.testing.assert_array_equal(back, array)
        self.assertEqual(q.get("n", numpy=True).dtype, np.float64)
        q["n"] = np.arange(4, dtype=np.int32).reshape(2, 2)
        self.assertEqual(q.run("+/ n"), "2 4\n")
        self.assertEqual(q.eval("i. 2 2", numpy=True).dtype, np.int32)
        q["n"] = np.array([2**40])
        self.assertEqual(q.run("3!:0 n"), "8\n")

    def test_boxes_become_object_arrays(self):
        boxes = q.eval("1 2 ; 3.5", numpy=True)
        self.assertEqual(boxes.dtype, object)
        np = self.np
        np.testing.assert_array_equal(boxes[0].value, np.array([1, 2], dtype=np.int32))
        self.assertEqual(boxes[1].value, 3.5)


if __name__ == "__main__":
    unittest.main()
