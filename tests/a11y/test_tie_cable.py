#!/usr/bin/python3
"""The tie cable job as a user does it, through the accessibility tree: open the
block labels page of the side bar, click "Tie Cable", type the racks and the
cable, Tab to the number of ties and the first tie, press Enter (OK is the
default button), see the page in the preview, close it, open the dialog again:
the entries are kept, but First Tie shows 1 again.

argv[1]: the quillmark program. Run under tests/fixtures/with_xvfb.sh."""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_util import (App, click, close_preview, find, find_all, focused, labelled, point_at, press, run_tests,  # noqa: E402
                        text_of, type_into, type_keys, wait_for)

DIALOG = "Tie Cable"
TAB, ENTER, ESCAPE = 0xff09, 0xff0d, 0xff1b


def open_dialog(app):
    click(app.wait(pyatspi.ROLE_PUSH_BUTTON, "Block Labels (Krone, Quante)"))
    button = app.wait(pyatspi.ROLE_PUSH_BUTTON, "Tie Cable")
    wait_for(lambda: button.getState().contains(pyatspi.STATE_SHOWING), what="the Tie Cable button shown")
    click(button)
    dlg = app.wait(pyatspi.ROLE_DIALOG, DIALOG)
    # The dialog opens with the caret in Rack A.
    point_at(app.wait(pyatspi.ROLE_LABEL, "Rack A", root=dlg))
    wait_for(lambda: focused(labelled(dlg, "Rack A")), what="the focus in Rack A")
    return dlg


def tab_and_type(dialog, label, keys):
    """Tab into the field (which selects its text) and type over it."""
    press(TAB)
    ctl = labelled(dialog, label)
    wait_for(lambda: focused(ctl), what=f"the focus in {label}")
    type_keys(keys)
    wait_for(lambda: text_of(ctl) == keys, timeout=5, what=f"{label} to show {keys!r} (shows {text_of(ctl)!r})")


def test_job_from_side_bar_to_preview_and_back(exe):
    with App(exe) as app:
        dlg = open_dialog(app)
        assert text_of(labelled(dlg, "First Tie")) == "1", text_of(labelled(dlg, "First Tie"))
        # Letters become capitals as they are typed.
        type_into(dlg, "Rack A", "2a4s6v1", "2A4S6V1")
        type_into(dlg, "Rack B", "3b1s2v1", "3B1S2V1")
        type_into(dlg, "Cable Name", "tc-01", "TC-01")
        tab_and_type(dlg, "Number of Ties", "25")
        tab_and_type(dlg, "First Tie", "5")

        # The strip under the controls says what OK will make, as it is typed:
        # three strips per side on one A4 page.
        def strip_says():
            return next((a.name for a in find_all(dlg, pyatspi.ROLE_LABEL) if "\u00b7" in (a.name or "")), None)
        wait_for(lambda: strip_says() == "6 strips \u00b7 1 page", timeout=10,
                 what=f"the strip to count the strips (says {strip_says()!r})")

        # Enter presses OK.
        press(ENTER)
        preview = app.wait(pyatspi.ROLE_FRAME, DIALOG + " — Preview")
        app.wait(pyatspi.ROLE_LABEL, "Page 1 of 1", root=preview)
        # Closed with nothing printed: the dialog is there again as it was.
        close_preview(app, preview, "Page 1 of 1", DIALOG,
                      check=lambda d: wait_for(lambda: text_of(labelled(d, "Cable Name")) == "TC-01", timeout=5,
                                               what="the cable name still in the dialog"))

        # The next job starts from this one, but from tie 1.
        dlg = open_dialog(app)
        wait_for(lambda: text_of(labelled(dlg, "Rack A")) == "2A4S6V1", timeout=5, what="2A4S6V1 in Rack A")
        assert text_of(labelled(dlg, "Rack B")) == "3B1S2V1", text_of(labelled(dlg, "Rack B"))
        assert text_of(labelled(dlg, "Cable Name")) == "TC-01"
        assert text_of(labelled(dlg, "Number of Ties")) == "25", text_of(labelled(dlg, "Number of Ties"))
        assert text_of(labelled(dlg, "First Tie")) == "1", text_of(labelled(dlg, "First Tie"))
        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
        wait_for(lambda: find(app.root, pyatspi.ROLE_DIALOG, DIALOG) is None, what="the dialog to close")


if __name__ == "__main__":
    sys.exit(run_tests([test_job_from_side_bar_to_preview_and_back], sys.argv[1]))
