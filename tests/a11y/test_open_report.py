#!/usr/bin/python3
"""quillmark FILE as a user meets it: a report saved by quillmark-batch --json
opens in the preview over the main window, on its first page; a file that
is no report is named in a message box and the program goes on."""
import os
import subprocess
import sys
import tempfile

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_util import App, click, find, run_tests, showing, wait_for  # noqa: E402


def frame(app, title):
    return wait_for(lambda: next((w for w in app.root if w is not None and w.getRole() == pyatspi.ROLE_FRAME
                                  and w.name == title), None), what=f"the window {title!r}")


def test_saved_report_opens_in_the_preview(exe):
    batch = os.path.join(os.path.dirname(exe), "quillmark-batch")
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "site 42.qmreport")
        with open(path, "wb") as f:
            subprocess.run([batch, "simple", "--json", "RACK A01", "RACK A02", "RACK A03"], stdout=f, check=True)
        with App(exe, path) as app:
            preview = frame(app, "site 42.qmreport — Preview")
            app.wait(pyatspi.ROLE_LABEL, "Page 1 of 3", root=preview)
            wait_for(lambda: showing(preview), what="the preview shown")
            # The main window is there beneath it, and stays when it closes.
            main = wait_for(lambda: next((w for w in app.root if w is not None and w.getRole() == pyatspi.ROLE_FRAME
                                          and w.name.startswith("Quillmark v")), None), what="the main window")
            click(app.wait(pyatspi.ROLE_PUSH_BUTTON, "Close", root=preview))
            wait_for(lambda: not showing(preview), what="the preview closed")
            assert app.proc.poll() is None, "the program ended with the preview"
            assert showing(main)


def test_a_file_that_is_no_report_is_named(exe):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "notes.qmreport")
        with open(path, "w") as f:
            f.write("shopping list\n")
        with App(exe, path) as app:
            text = f'Cannot open "{path}": it is not a Quillmark report.'
            box = wait_for(lambda: next((w for w in app.root if w is not None and w.getRole() == pyatspi.ROLE_ALERT
                                         and find(w, pyatspi.ROLE_LABEL, text)), None), what=f"the message {text!r}")
            click(app.wait(pyatspi.ROLE_PUSH_BUTTON, "OK", root=box))
            main = wait_for(lambda: next((w for w in app.root if w is not None and w.getRole() == pyatspi.ROLE_FRAME
                                          and w.name.startswith("Quillmark v")), None), what="the main window")
            wait_for(lambda: showing(main), what="the main window shown")
            assert not any(w is not None and w.name.endswith("Preview") for w in app.root), "a preview was opened"
            assert app.proc.poll() is None


def test_bad_arguments_are_refused_without_a_window(exe):
    for args, words in ((["--no-such-option"], 'unknown option "--no-such-option"'),
                        (["a.qmreport", "b.qmreport"], 'give one report file, not "b.qmreport" as well')):
        r = subprocess.run([exe, *args], capture_output=True, text=True, timeout=20)
        assert r.returncode == 2, (args, r.returncode, r.stderr)
        assert words in r.stderr, (args, r.stderr)


if __name__ == "__main__":
    sys.exit(run_tests([test_saved_report_opens_in_the_preview, test_a_file_that_is_no_report_is_named,
                        test_bad_arguments_are_refused_without_a_window], os.path.abspath(sys.argv[1])))
