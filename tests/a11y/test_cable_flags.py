#!/usr/bin/python3
"""Cable flags as a user makes them, through the accessibility tree: open the
dialog from the side bar, type two cables and add them, pick the first row to
edit it, update it, see the list as a screen reader reads it, print, and find
the flags in the preview.

argv[1]: the quillmark program. Run under tests/fixtures/with_xvfb.sh."""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_util import (App, click, close_preview, do_action, find, focused, labelled,  # noqa: E402
                        open_from_side_bar, point_at, run_tests, showing, strip_says, table_rows, text_of, type_keys,
                        wait_for)

DIALOG = "Cable Flags (Brother)"


def type_into(dialog, label, keys):
    ctl = labelled(dialog, label)
    click(ctl)
    wait_for(lambda: focused(ctl), what=f"the focus in {label}")
    ctl.queryEditableText().setTextContents("")
    type_keys(keys)
    wait_for(lambda: text_of(ctl) == keys, timeout=5, what=f"{label} to show {keys!r} (shows {text_of(ctl)!r})")


def choose(dialog, combo_label, item):
    combo = labelled(dialog, combo_label)
    do_action(combo)           # opens its list
    entry = wait_for(lambda: next((i for i in combo[0] if i.name == item and showing(i)), None),
                     what=f"the item {item!r} shown")
    click(entry)
    wait_for(lambda: not showing(entry), timeout=5, what=f"the list of {combo_label} to close")
    assert combo.name == combo_label, combo.name   # named by its caption, not its item


def test_list_of_cables_to_preview(exe):
    with App(exe) as app:
        dlg = open_from_side_bar(app, "Misc", DIALOG, DIALOG)
        point_at(app.wait(pyatspi.ROLE_LABEL, "Point A", root=dlg))
        wait_for(lambda: focused(labelled(dlg, "Point A")), what="the focus in Point A")
        cables = app.wait(pyatspi.ROLE_TABLE, "Cables", root=dlg)
        headers = [cables.queryTable().getColumnDescription(c) for c in range(cables.queryTable().nColumns)]
        assert headers == ["Point A", "Point B", "Print Ends", "Cable Diameter", "Text Margin", "Both Sides"], headers

        # The designations keep the case they are typed in.
        type_into(dlg, "Point A", "2a4s1c201p3")
        type_into(dlg, "Point B", "2a5s2c101p1")
        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "Add"))
        wait_for(lambda: table_rows(cables) == [["2a4s1c201p3", "2a5s2c101p1", "Both", "6", "1", "N"]],
                 timeout=5, what=f"the first cable listed (list: {table_rows(cables)})")

        type_into(dlg, "Point A", "X1")
        type_into(dlg, "Point B", "Y1")
        choose(dlg, "Print Ends", "Point B")
        click(find(dlg, pyatspi.ROLE_CHECK_BOX, "Print Both Sides"))
        # A diameter in tenths, with its point; a letter typed after it is
        # refused and the field keeps what it had.
        type_into(dlg, "Cable Diameter", "6.5")
        type_keys("x")
        wait_for(lambda: text_of(labelled(dlg, "Cable Diameter")) == "6.5", timeout=5,
                 what=f"the diameter to stay 6.5 (shows {text_of(labelled(dlg, 'Cable Diameter'))!r})")
        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "Add"))
        wait_for(lambda: len(table_rows(cables)) == 2, timeout=5, what="two cables listed")
        # The strip follows the list: both ends of the first, end B of the second.
        wait_for(lambda: (strip_says(dlg) or "").startswith("3 labels \u00b7 "), timeout=10,
                 what=f"the strip to count three flags (says {strip_says(dlg)!r})")
        assert table_rows(cables)[1] == ["X1", "Y1", "Point B", "6.5", "1", "Y"], table_rows(cables)

        # Picking the first row loads it into the fields; Update writes it back.
        click(cables.queryTable().getAccessibleAt(0, 0))
        wait_for(lambda: text_of(labelled(dlg, "Point A")) == "2a4s1c201p3", timeout=5,
                 what="the first cable in the fields")
        type_into(dlg, "Point B", "2a5s2c101p2")
        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "Update"))
        wait_for(lambda: table_rows(cables)[0][1] == "2a5s2c101p2", timeout=5,
                 what=f"the first cable updated (list: {table_rows(cables)})")

        # OK prints both ends of the first cable and end B of the second.
        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "OK"))
        preview = app.wait(pyatspi.ROLE_FRAME, DIALOG + " — Preview")
        app.wait(pyatspi.ROLE_LABEL, "Page 1 of 3", root=preview)
        close_preview(app, preview, "Page 1 of 3", DIALOG)


if __name__ == "__main__":
    sys.exit(run_tests([test_list_of_cables_to_preview], sys.argv[1]))
