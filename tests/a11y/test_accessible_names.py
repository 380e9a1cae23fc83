#!/usr/bin/python3
"""Every edit and spin edit of every label dialog has its caption as its
accessible name, as a screen reader reads it: each side-bar button is clicked
in turn, and each dialog that opens is walked. Kinds whose button opens no
dialog are passed over.

argv[1]: the quillmark program. Run under tests/fixtures/with_xvfb.sh."""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_util import App, click, find, find_all, run_tests, showing, wait_for  # noqa: E402

SIDE_BAR = [
    ("Fiber Labels (Brother)", ["3M Drawer", "Tails", "IFC Cable"]),
    ("System Labels (Brother)", ["ATN Shelf", "NG Shelf", "SAS-D"]),
    ("Block Labels (Krone, Quante)", ["General 2Mbps", "Tie Cable", "Martis Subs Ties"]),
    ("Misc", ["Cable Flags (Brother)", "Simple Labels (Brother)"]),
]

# One dialog in full: the names of all its edits (the route is a drop-down list).
EXPECTED = {
    "3M Drawer": sorted(["StacA", "StacB", "Cable ID", "Fibers", "Remote Stac", "Start Fiber", "Fibers",
                         "Distance", "Drawer No"]),
}


def open_dialog(app):
    """The label dialog shown now, or None."""
    return next((w for w in app.root if w is not None and w.getRole() == pyatspi.ROLE_DIALOG and showing(w)), None)


def edits(dialog):
    return [a for a in find_all(dialog, pyatspi.ROLE_TEXT) + find_all(dialog, pyatspi.ROLE_SPIN_BUTTON)
            if showing(a)]


def test_every_dialog_names_its_edits(exe):
    walked = []
    with App(exe) as app:
        app.window()
        for page, buttons in SIDE_BAR:
            click(app.wait(pyatspi.ROLE_PUSH_BUTTON, page))
            for caption in buttons:
                button = app.wait(pyatspi.ROLE_PUSH_BUTTON, caption)
                wait_for(lambda: showing(button), what=f"{caption!r} shown")
                click(button)
                try:
                    dlg = wait_for(lambda: open_dialog(app), timeout=2, what=f"the dialog of {caption!r}")
                except TimeoutError:
                    continue
                controls = edits(dlg)
                assert controls, f"{caption}: no edits found"
                names = sorted(c.name for c in controls)
                print(f"{caption}: {names}", flush=True)
                assert all(names), f"{caption}: an edit without a name: {names}"
                focused = [c for c in controls if c.getState().contains(pyatspi.STATE_FOCUSED)]
                assert all(c.name for c in focused), f"{caption}: the focused edit has no name"
                if caption in EXPECTED:
                    assert names == EXPECTED[caption], f"{caption}: {names}"
                walked.append(caption)
                click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
                wait_for(lambda: open_dialog(app) is None, what=f"the dialog of {caption!r} to close")
    assert "3M Drawer" in walked and "Tails" in walked and "IFC Cable" in walked, walked
    print(f"walked {len(walked)} dialogs: {walked}", flush=True)


if __name__ == "__main__":
    sys.exit(run_tests([test_every_dialog_names_its_edits], os.path.abspath(sys.argv[1])))
