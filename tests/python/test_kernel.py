"""The notebook kernel through jupyter_client as a real client: started from its kernelspec in
a temporary JUPYTER_DATA_DIR, cells executed, results, errors, boxed values, an interrupt."""
import os
import queue
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TIMEOUT = 60  # seconds for any one reply, generous for a loaded machine


def install_kernel(data_dir):
    env = dict(os.environ, JUPYTER_DATA_DIR=data_dir)
    subprocess.run([str(ROOT / "scripts" / "install-kernel.sh")], env=env, check=True,
                   stdout=subprocess.DEVNULL, timeout=600)
    os.environ["JUPYTER_DATA_DIR"] = data_dir


class Kernel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data_dir = tempfile.TemporaryDirectory()
        install_kernel(cls.data_dir.name)
        from jupyter_client.manager import start_new_kernel
        cls.manager, cls.client = start_new_kernel(kernel_name="quarn", startup_timeout=TIMEOUT)

    @classmethod
    def tearDownClass(cls):
        cls.client.stop_channels()
        cls.manager.shutdown_kernel(now=True)
        cls.data_dir.cleanup()

    def run_cell(self, code, while_waiting=None, fails=False):
        """The reply of a cell and the iopub messages it caused, up to its idle status. A cell
        that fails is sent without stop_on_error, or the kernel would abort the cells that follow
        it for a moment, as it does for the rest of a notebook run after a failing cell."""
        msg_id = self.client.execute(code, stop_on_error=not fails)
        outputs, deadline = [], time.monotonic() + TIMEOUT
        while True:
            if while_waiting:
                while_waiting()
            try:
                message = self.client.get_iopub_msg(timeout=1)
            except queue.Empty:
                self.assertLess(time.monotonic(), deadline, f"no idle status for {code!r}")
                continue
            if message["parent_header"].get("msg_id") != msg_id:
                continue
            kind = message["msg_type"]
            if kind == "status" and message["content"]["execution_state"] == "idle":
                break
            if kind in ("execute_result", "error", "stream", "display_data"):
                outputs.append(message)
        return self.shell_reply(msg_id), outputs

    def shell_reply(self, msg_id):
        """The reply to one request; replies to others (start-up's repeated kernel_info) are skipped."""
        while True:
            reply = self.client.get_shell_msg(timeout=TIMEOUT)
            if reply["parent_header"].get("msg_id") == msg_id:
                return reply["content"]

    def results(self, outputs):
        return [m["content"]["data"] for m in outputs if m["msg_type"] == "execute_result"]

    def test_lines_run_in_order_each_result_shown(self):
        reply, outputs = self.run_cell("a =: 1 2 3\n+/ a\n\ni. 2 3\n2 * a")
        self.assertEqual(reply["status"], "ok")
        self.assertEqual([d["text/plain"] for d in self.results(outputs)], ["6", "0 1 2\n3 4 5", "2 4 6"])
        self.assertTrue(all("text/html" not in d for d in self.results(outputs)))

    def test_error_names_the_line_and_stops_the_cell(self):
        reply, outputs = self.run_cell("b =: 5\n1 2 + 1 2 3\nb =: 6", fails=True)
        self.assertEqual(reply["status"], "error")
        self.assertEqual(reply["ename"], "length error")
        self.assertIn("line 2", reply["evalue"])
        errors = [m["content"] for m in outputs if m["msg_type"] == "error"]
        self.assertEqual(len(errors), 1)
        self.assertIn("line 2: length error", errors[0]["traceback"][0])
        _, outputs = self.run_cell("b")
        self.assertEqual(self.results(outputs)[0]["text/plain"], "5")

    def test_boxed_value_as_unicode_frames_and_nested_tables(self):
        _, outputs = self.run_cell("(<1 2 3) , < 'ab' ; <218 { a.")
        data = self.results(outputs)[0]
        # Frame cells are drawn in line characters; the data byte 218 inside a box is not a frame.
        self.assertEqual(data["text/plain"].split("\n"),
                         ["┌─────┬──────┐", "│1 2 3│┌──┬─┐│", "│     ││ab│\ufffd││", "│     │└──┴─┘│", "└─────┴──────┘"])
        html = data["text/html"]
        # The outer table holds one row of two cells; the second cell is itself a table of two.
        body = html[html.index('<table class="quarn-box">'):]
        self.assertEqual(body, '<table class="quarn-box"><tr><td><pre>1 2 3</pre></td>'
                               '<td><table class="quarn-box"><tr><td><pre>ab</pre></td>'
                               '<td><pre>\ufffd</pre></td></tr></table></td></tr></table>')
        _, outputs = self.run_cell("2 2 $ 'a' ; '<b>' ; 3 ; i. 2 2")
        html = self.results(outputs)[0]["text/html"]
        self.assertIn("<tr><td><pre>a</pre></td><td><pre>&lt;b&gt;</pre></td></tr>"
                      "<tr><td><pre>3</pre></td><td><pre>0 1\n2 3</pre></td></tr>", html)
        # A boxed array of rank 3: one table per plane, as the picture draws one grid per plane.
        _, outputs = self.run_cell("2 1 1 $ 1 ; 2")
        html = self.results(outputs)[0]["text/html"]
        self.assertTrue(html.endswith('<table class="quarn-box"><tr><td><pre>1</pre></td></tr></table><br>'
                                      '<table class="quarn-box"><tr><td><pre>2</pre></td></tr></table>'))
        _, outputs = self.run_cell("0 $ <1")
        self.assertEqual(outputs, [])

    def test_interrupt_breaks_an_endless_loop_and_keeps_the_workspace(self):
        self.run_cell("kept =: 'still here'")
        started = time.monotonic()
        last = [0.0]

        def interrupt_now_and_then():
            # The first signal may come before the cell has begun; send one every two seconds.
            now = time.monotonic()
            if now - started > 1 and now - last[0] > 2:
                self.manager.interrupt_kernel()
                last[0] = now

        reply, outputs = self.run_cell(">:^:_ ] 0", while_waiting=interrupt_now_and_then, fails=True)
        self.assertEqual(reply["status"], "error")
        self.assertEqual(reply["ename"], "break")
        self.assertIn("line 1", reply["evalue"])
        reply, outputs = self.run_cell("kept")
        self.assertEqual(reply["status"], "ok")
        self.assertEqual(self.results(outputs)[0]["text/plain"], "still here")

    def test_completion_offers_defined_names(self):
        self.run_cell("total =: 10\ntotalise =: +/\ntiny =: 1")
        reply = self.shell_reply(self.client.complete("1 + tot", 7))
        self.assertEqual((reply["matches"], reply["cursor_start"]), (["total", "totalise"], 4))

    def test_restart_gives_a_fresh_workspace(self):
        self.run_cell("before =: 1")
        self.manager.restart_kernel(now=True)
        self.client.wait_for_ready(timeout=TIMEOUT)
        reply, _ = self.run_cell("before")
        self.assertEqual(reply["ename"], "value error")


if __name__ == "__main__":
    unittest.main()
