"""A Jupyter kernel that runs each cell's lines in order, as the console runs typed lines."""
import re

from ipykernel.kernelbase import Kernel

import quarn
from quarn import _library as L

from .html import boxed_html, is_drawn_as_table


class QuarnKernel(Kernel):
    implementation = "quarn"
    implementation_version = "4.1"
    language_info = {"name": "quarn", "mimetype": "text/x-quarn", "file_extension": ".qs"}
    banner = "Quarn 4.1"

    def __init__(self, **kwargs):
        super().__init__(**kwargs)
        self.quarn = quarn.Interpreter()

    def do_execute(self, code, silent, store_history=True, user_expressions=None, allow_stdin=False):
        for number, line in enumerate(re.split(r"\r?\n", code), 1):
            try:
                outcome = self.quarn.execute(line)
            except KeyboardInterrupt:
                outcome = quarn.Outcome(L.BREAK_STATUS, "break", b"", b"", None)
            if outcome.status:
                if outcome.output and not silent:  # what the line wrote before it failed
                    self.send_response(self.iopub_socket, "stream", {"name": "stdout", "text": outcome.text})
                return self._error(number, line, outcome.message, silent)
            if outcome.output and not silent:
                self._show(outcome)
        return {"status": "ok", "execution_count": self.execution_count,
                "payload": [], "user_expressions": {}}

    def do_complete(self, code, cursor_pos):
        """The defined names that begin with the name being typed at the cursor."""
        start = cursor_pos
        while start > 0 and (code[start - 1].isalnum() or code[start - 1] == "_"):
            start -= 1
        prefix = code[start:cursor_pos]
        names = self.quarn.eval("4!:1 ] 2 3 4 5") if prefix and not prefix[0].isdigit() else []
        matches = sorted(box.value for box in names if box.value.startswith(prefix))
        return {"status": "ok", "matches": matches, "cursor_start": start, "cursor_end": cursor_pos,
                "metadata": {}}

    def _show(self, outcome):
        data = {"text/plain": outcome.text.removesuffix("\n")}
        if outcome.result is not None:
            noun, _ = self.quarn.describe(outcome.result)
            if is_drawn_as_table(noun):
                try:
                    data["text/html"] = boxed_html(self.quarn, outcome.result)
                except RecursionError:  # boxes nested deeper than Python recurses: the text alone
                    pass
        self.send_response(self.iopub_socket, "execute_result",
                           {"execution_count": self.execution_count, "data": data, "metadata": {}})

    def _error(self, number, line, message, silent):
        content = {"ename": message, "evalue": f"line {number}: {line}",
                   "traceback": [f"line {number}: {message}", "   " + line]}
        if not silent:
            self.send_response(self.iopub_socket, "error", content)
        return {"status": "error", "execution_count": self.execution_count, **content}
