#!/usr/bin/python3
"""Simple labels as a user makes them, through the accessibility tree: another
program holds text on the clipboard; the user opens the dialog, pastes through
the list's context menu, removes an empty line with the Menu key's menu,
picks 12 mm tape, prints and finds the labels in the preview.

argv[1]: the quillmark program; $QM_CLIPBOARD_OWNER: tests/fixtures'
clipboard owner. Run under tests/fixtures/with_xvfb.sh."""
import os
import subprocess
import sys
import tempfile

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_util import (App, click, close_preview, do_action, find, labelled, open_from_side_bar,  # noqa: E402
                        press, run_tests, showing, strip_says, table_rows, wait_for)

DIALOG = "Simple Labels (Brother)"


def sensitive(acc):
    return acc.getState().contains(pyatspi.STATE_SENSITIVE)


def menu_item(app, name):
    item = app.wait(pyatspi.ROLE_MENU_ITEM, name)
    wait_for(lambda: showing(item), what=f"the menu item {name!r} shown")
    return item


def right_click(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(e.x + e.width // 2, e.y + e.height // 2, "b3c")


def test_paste_trim_and_print(exe):
    with tempfile.NamedTemporaryFile("wb", suffix=".txt") as text:
        text.write(b"CBG 01\r\nCBG 02\r\rCBG 03\n")
        text.flush()
        owner = subprocess.Popen([os.environ["QM_CLIPBOARD_OWNER"], "text", text.name], stdout=subprocess.PIPE)
        try:
            assert owner.stdout.readline() == b"ready\n"
            with App(exe) as app:
                dlg = open_from_side_bar(app, "Misc", DIALOG, DIALOG)
                labels = app.wait(pyatspi.ROLE_TABLE, "Labels", root=dlg)
                assert table_rows(labels) == []

                right_click(labels)
                paste = menu_item(app, "Paste")
                wait_for(lambda: sensitive(paste), what="Paste offered")
                assert not sensitive(menu_item(app, "Delete Selected")), "Delete Selected on an empty list"
                click(paste)
                wait_for(lambda: table_rows(labels) == [["CBG 01"], ["CBG 02"], [""], ["CBG 03"]], timeout=5,
                         what=f"the pasted lines (list: {table_rows(labels)})")

                # The empty line goes: select it, open the menu from the keyboard.
                click(labels.queryTable().getAccessibleAt(2, 0))
                wait_for(lambda: labels.queryTable().isRowSelected(2), what="the empty line selected")
                press(0xff67)  # Menu
                delete = menu_item(app, "Delete Selected")
                wait_for(lambda: sensitive(delete), what="Delete Selected offered")
                click(delete)
                wait_for(lambda: table_rows(labels) == [["CBG 01"], ["CBG 02"], ["CBG 03"]], timeout=5,
                         what=f"the empty line removed (list: {table_rows(labels)})")

                size = labelled(dlg, "Label Size")
                do_action(size)
                item = wait_for(lambda: next((i for i in size[0] if i.name == "12mm" and showing(i)), None),
                                what="the item 12mm shown")
                click(item)
                # The strip under the list says what OK will print, in the
                # list's name for the drop-down: its caption.
                wait_for(lambda: (strip_says(dlg) or "").startswith("3 labels \u00b7 ")
                         and strip_says(dlg).endswith(" m of 12 mm tape"), timeout=10,
                         what=f"the strip to show 12 mm tape (says {strip_says(dlg)!r})")
                assert size.name == "Label Size", size.name

                click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "OK"))
                preview = app.wait(pyatspi.ROLE_FRAME, DIALOG + " — Preview")
                app.wait(pyatspi.ROLE_LABEL, "Page 1 of 3", root=preview)
                close_preview(app, preview, "Page 1 of 3", DIALOG)
        finally:
            owner.kill()
            owner.wait(5)


if __name__ == "__main__":
    sys.exit(run_tests([test_paste_trim_and_print], sys.argv[1]))
