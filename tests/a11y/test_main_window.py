#!/usr/bin/python3
"""The main window as a user meets it: its title, the side bar's four pages and
eleven buttons, and File > Exit ending the program."""
import os
import re
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_util import SIDE_BAR, App, click, do_action, find, find_all, run_tests, showing, wait_for  # noqa: E402


def test_title_side_bar_and_exit(exe):
    with App(exe) as app:
        win = app.window()
        wait_for(lambda: re.fullmatch(r"Quillmark v\d+\.\d+\.\d+", win.name), what=f"the title (is {win.name!r})")

        # every page opens on a click of its header and shows its own buttons only
        all_buttons = [b for _, buttons in SIDE_BAR for b in buttons]
        for caption, buttons in SIDE_BAR:
            header = app.wait(pyatspi.ROLE_PUSH_BUTTON, caption)
            click(header)
            # a screen reader hears which page is open: its header is expanded, the others not
            wait_for(lambda: header.getState().contains(pyatspi.STATE_EXPANDED), what=f"{caption!r} expanded")
            for other, _ in SIDE_BAR:
                state = find(win, pyatspi.ROLE_PUSH_BUTTON, other).getState()
                assert state.contains(pyatspi.STATE_EXPANDABLE), other
                assert state.contains(pyatspi.STATE_EXPANDED) == (other == caption), (other, caption)
            for b in buttons:
                acc = app.wait(pyatspi.ROLE_PUSH_BUTTON, b)
                wait_for(lambda: showing(acc), what=f"{b!r} shown on page {caption!r}")
            for other in all_buttons:
                if other not in buttons:
                    acc = find(win, pyatspi.ROLE_PUSH_BUTTON, other)
                    assert acc is not None, f"no button {other!r}"
                    wait_for(lambda: not showing(acc), what=f"{other!r} hidden while {caption!r} is open")
        names = [b.name for b in find_all(win, pyatspi.ROLE_PUSH_BUTTON)]
        for caption, _ in SIDE_BAR:
            assert names.count(caption) == 1, (caption, names)
        for b in all_buttons:
            assert names.count(b) == 1, (b, names)

        # File > Exit: open the menu with the pointer, choose Exit
        click(app.wait(pyatspi.ROLE_MENU, "File"))
        exit_item = app.wait(pyatspi.ROLE_MENU_ITEM, "Exit")
        wait_for(lambda: showing(exit_item), what="the Exit item shown")
        do_action(exit_item)
        rc = app.exit_code(timeout=10)
        assert rc == 0, f"exit code {rc}"


if __name__ == "__main__":
    sys.exit(run_tests([test_title_side_bar_and_exit], os.path.abspath(sys.argv[1])))
