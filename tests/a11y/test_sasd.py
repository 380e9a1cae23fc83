#!/usr/bin/python3
"""A SAS-D job as a user does it, through the accessibility tree: open the
"System Labels (Brother)" page of the side bar, click "SAS-D", type the node ID
and address, press Enter, see the five pages in the preview (shelf, node,
address, VLAN and the start faults number), close it, open the dialog again and
find the entries there.

argv[1]: the quillmark program. Run under tests/fixtures/with_xvfb.sh."""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_util import (  # noqa: E402
    App, click, close_preview, find, focused, labelled, point_at, press, run_tests, showing, text_of, type_into, type_keys,
    wait_for)

DIALOG = "SAS-D Labels"


def open_dialog(app):
    click(app.wait(pyatspi.ROLE_PUSH_BUTTON, "System Labels (Brother)"))
    button = app.wait(pyatspi.ROLE_PUSH_BUTTON, "SAS-D")
    wait_for(lambda: showing(button), what="the SAS-D button shown")
    click(button)
    dlg = app.wait(pyatspi.ROLE_DIALOG, DIALOG)
    # The dialog opens with the caret in the shelf number.
    point_at(app.wait(pyatspi.ROLE_LABEL, "Shelf", root=dlg))
    wait_for(lambda: focused(labelled(dlg, "Shelf")), what="the focus in Shelf")
    return dlg


def test_job_from_side_bar_to_preview_and_back(exe):
    with App(exe) as app:
        dlg = open_dialog(app)
        # The first opening shows the start values, not the layout's.
        assert text_of(labelled(dlg, "VLAN")) == "1", text_of(labelled(dlg, "VLAN"))
        assert text_of(labelled(dlg, "Faults No")) == "10214", text_of(labelled(dlg, "Faults No"))
        # Letters become capitals as they are typed.
        type_into(dlg, "Node ID", "skn-001", "SKN-001")
        type_into(dlg, "IP Addr", "192.168.1.91", "192.168.1.91")
        press(0xff0d)  # Enter presses OK

        preview = app.wait(pyatspi.ROLE_FRAME, DIALOG + " — Preview")
        app.wait(pyatspi.ROLE_LABEL, "Page 1 of 5", root=preview)
        click(find(preview, pyatspi.ROLE_PUSH_BUTTON, "Last page (End)"))
        app.wait(pyatspi.ROLE_LABEL, "Page 5 of 5", root=preview)
        # Escape closes the preview; nothing was printed, so the dialog is
        # there again with its entries, and Cancel closes it.
        close_preview(app, preview, "Page 5 of 5", DIALOG,
                      check=lambda d: wait_for(lambda: text_of(labelled(d, "Node ID")) == "SKN-001", timeout=5,
                                               what="the node ID still in the dialog"))

        # The next job starts from this one.
        dlg = open_dialog(app)
        wait_for(lambda: text_of(labelled(dlg, "Node ID")) == "SKN-001", timeout=5, what="the node ID kept")
        assert text_of(labelled(dlg, "IP Addr")) == "192.168.1.91", text_of(labelled(dlg, "IP Addr"))
        assert text_of(labelled(dlg, "VLAN")) == "1"
        assert text_of(labelled(dlg, "Faults No")) == "10214"
        assert text_of(labelled(dlg, "Circuit No")) == ""
        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
        wait_for(lambda: find(app.root, pyatspi.ROLE_DIALOG, DIALOG) is None, what="the dialog to close")


if __name__ == "__main__":
    sys.exit(run_tests([test_job_from_side_bar_to_preview_and_back], sys.argv[1]))
