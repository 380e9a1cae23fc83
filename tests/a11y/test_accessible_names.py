#!/usr/bin/python3
"""Every edit and spin edit of every label dialog has its caption as its
accessible name, as a screen reader reads it: each side-bar button is clicked
in turn, and the dialog it opens is walked.

argv[1]: the quillmark program. Run under tests/fixtures/with_xvfb.sh."""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_util import SIDE_BAR, App, click, find, find_all, run_tests, showing, wait_for  # noqa: E402

# One dialog in full: the names of all its edits (the route is a drop-down list).
EXPECTED = {
    "3M Drawer": sorted(["StacA", "StacB", "Cable ID", "Fibers, Cable Info", "Remote Stac", "Start Fiber",
                         "Fibers, End Point Info", "Distance", "Drawer No"]),
    "IFC Cable": sorted(["Rack, End A", "Shelf, End A", "TF No", "Fibers", "Rack, End B", "Shelf, End B"]),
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
                dlg = wait_for(lambda: open_dialog(app), what=f"the dialog of {caption!r}")
                controls = edits(dlg)
                assert controls, f"{caption}: no edits found"
                names = sorted(c.name for c in controls)
                print(f"{caption}: {names}", flush=True)
                assert all(names), f"{caption}: an edit without a name: {names}"
                focused = [c for c in controls if c.getState().contains(pyatspi.STATE_FOCUSED)]
                assert all(c.name for c in focused), f"{caption}: the focused edit has no name"
                if caption in EXPECTED:
                    assert names == EXPECTED[caption], f"{caption}: {names}"
                # Every control a name of its own in its dialog; a drop-down
                # list by its caption, whatever item it shows.
                named = [c.name for c in controls] + [c.name for c in find_all(dlg, pyatspi.ROLE_COMBO_BOX)
                                                     if showing(c)]
                named += [c.name for c in find_all(dlg, pyatspi.ROLE_CHECK_BOX) + find_all(dlg, pyatspi.ROLE_PUSH_BUTTON)
                          if showing(c)]
                assert len(named) == len(set(named)), f"{caption}: names shared: {sorted(named)}"
                for combo in find_all(dlg, pyatspi.ROLE_COMBO_BOX):
                    items = [i.name for menu in combo for i in menu]
                    if combo.name in items:
                        # An editable combo box (its entry is named) shows its text.
                        assert any(e.getRole() == pyatspi.ROLE_TEXT for e in combo), f"{caption}: {combo.name}"
                walked.append(caption)
                click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
                wait_for(lambda: open_dialog(app) is None, what=f"the dialog of {caption!r} to close")
    assert walked == [b for _, buttons in SIDE_BAR for b in buttons], walked


if __name__ == "__main__":
    sys.exit(run_tests([test_every_dialog_names_its_edits], os.path.abspath(sys.argv[1])))
