#!/usr/bin/python3
"""Help > About as a user reads it through the accessibility tree: the version
table with its thirteen rows, the revision history table on the second tab,
newest release first, and Ok closing the dialog.

argv[1]: the quillmark program. Run under tests/fixtures/with_xvfb.sh."""
import os
import re
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_util import App, click, find, run_tests, showing, table_rows, wait_for  # noqa: E402

KEYS = ["Company", "File Description", "Internal Name", "Copyright", "Original Filename", "Product Name",
        "Product Version", "File Version", "Comment", "Compiler", "Compiler", "Compile Date", "Target CPU"]


def test_about_from_the_help_menu(exe):
    with App(exe) as app:
        win = app.window()
        click(app.wait(pyatspi.ROLE_MENU, "Help"))
        item = app.wait(pyatspi.ROLE_MENU_ITEM, "About")
        wait_for(lambda: showing(item), what="the About item shown")
        click(item)
        dlg = app.wait(pyatspi.ROLE_DIALOG, "About Quillmark")

        version = app.wait(pyatspi.ROLE_TABLE, "Version Info", root=dlg)
        wait_for(lambda: len(table_rows(version)) == 13, timeout=5, what="thirteen rows")
        rows = table_rows(version)
        assert [r[0] for r in rows] == KEYS, rows
        values = dict(rows)
        assert values["Product Name"] == "Quillmark", rows
        # The title shows the first three numbers of the file version.
        assert win.name == "Quillmark v" + ".".join(values["File Version"].split(".")[:3]), (win.name, rows)
        assert re.fullmatch(r"GTK v\d+\.\d+\.\d+", rows[9][1]), rows[9]
        assert re.fullmatch(r"(GCC|Clang) v\d+\.\d+\.\d+", rows[10][1]), rows[10]
        assert re.fullmatch(r"\d{4}-\d\d-\d\d at \d\d:\d\d:\d\d", rows[11][1]), rows[11]

        click(app.wait(pyatspi.ROLE_PAGE_TAB, "Revision History", root=dlg))
        history = app.wait(pyatspi.ROLE_TABLE, "Revision History", root=dlg)
        wait_for(lambda: showing(history), what="the history shown")
        t = history.queryTable()
        assert [t.getColumnDescription(c) for c in range(t.nColumns)] == ["Hash", "Rev", "Author", "DateTime",
                                                                          "Notes"]
        revs = [int(r[1]) for r in table_rows(history)]
        assert revs == sorted(revs, reverse=True), revs
        for r in table_rows(history):
            assert re.fullmatch(r"[0-9a-f]{4,40}", r[0]) and re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d", r[3]), r

        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "OK"))
        wait_for(lambda: find(app.root, pyatspi.ROLE_DIALOG, "About Quillmark") is None, what="the dialog to close")


if __name__ == "__main__":
    sys.exit(run_tests([test_about_from_the_help_menu], sys.argv[1]))
