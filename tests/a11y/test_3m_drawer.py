#!/usr/bin/python3
"""The 3M drawer job as a user does it, through the accessibility tree: click the
side-bar button, type the entries, OK, see the four pages in the preview, close
it, open the dialog again and find the sites in alphabetical order.

argv[1]: the quillmark program. Run under tests/fixtures/with_xvfb.sh."""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_util import (  # noqa: E402
    App, click, close_preview, find, focused, labelled, point_at, press, run_tests, text_of, type_into,
    type_keys, wait_for)

DIALOG = "3M Drawer Labels"


def distance_edit(dialog):
    """The distance entry: the one in front of its unit label "km"."""
    return find(dialog, pyatspi.ROLE_LABEL, "km").parent[0]


def open_dialog(app):
    click(app.wait(pyatspi.ROLE_PUSH_BUTTON, "3M Drawer"))
    dlg = app.wait(pyatspi.ROLE_DIALOG, DIALOG)
    # The dialog opens with the caret in StacA.
    point_at(app.wait(pyatspi.ROLE_LABEL, "StacA", root=dlg))
    wait_for(lambda: focused(labelled(dlg, "StacA")), what="the focus in StacA")
    return dlg


def test_job_from_side_bar_to_preview_and_back(exe):
    with App(exe) as app:
        dlg = open_dialog(app)
        # Letters become capitals as they are typed.
        type_into(dlg, "StacA", "kbtx", "KBTX")
        type_into(dlg, "StacB", "cbg", "CBG")
        type_into(dlg, "Remote Stac", "ptb", "PTB")
        # Tab goes on through Start Fiber and Fibers to the distance, whose
        # text it selects; typing replaces it.
        for _ in range(3):
            press(0xff09)  # Tab
        distance = distance_edit(dlg)
        wait_for(lambda: focused(distance), what="the focus in the distance")
        type_keys("12.345")
        wait_for(lambda: text_of(distance) == "12.345", timeout=5, what="the typed distance")

        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "OK"))
        preview = app.wait(pyatspi.ROLE_FRAME, DIALOG + " — Preview")
        app.wait(pyatspi.ROLE_LABEL, "Page 1 of 4", root=preview)
        click(find(preview, pyatspi.ROLE_PUSH_BUTTON, "Last page (End)"))
        app.wait(pyatspi.ROLE_LABEL, "Page 4 of 4", root=preview)
        close_preview(app, preview, "Page 4 of 4", DIALOG)

        # The next job starts from this one, with the sites in order.
        dlg = open_dialog(app)
        wait_for(lambda: text_of(labelled(dlg, "StacA")) == "CBG", timeout=5, what="CBG in StacA")
        assert text_of(labelled(dlg, "StacB")) == "KBTX", text_of(labelled(dlg, "StacB"))
        assert text_of(labelled(dlg, "Remote Stac")) == "PTB"
        assert text_of(distance_edit(dlg)) == "12.345", text_of(distance_edit(dlg))
        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
        wait_for(lambda: find(app.root, pyatspi.ROLE_DIALOG, DIALOG) is None, what="the dialog to close")


if __name__ == "__main__":
    sys.exit(run_tests([test_job_from_side_bar_to_preview_and_back], sys.argv[1]))
