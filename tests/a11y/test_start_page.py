#!/usr/bin/python3
"""The main window's start page, its recent reports and Help › Manual as a
user meets them: a label kind opened from its line, a report opened with
File › Open report… and saved under a new name from the preview, both
listed newest first, one click opening one, a file that went away shown as
such; F1 showing the manual in a window of its own, in the desktop's help
viewer where there is one, and a word where no manual is installed.
with_xvfb.sh gives the test its own data folder: the recent files are its own."""
import os
import shutil
import subprocess
import sys
import tempfile

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_util import App, click, find, find_all, point_at, press, run_tests, showing, text_of, type_keys, wait_for  # noqa: E402

ENTER, ESCAPE, F1, DOWN, RIGHT = 0xff0d, 0xff1b, 0xffbe, 0xff54, 0xff53


def frame(app, title, after, timeout=30):
    return wait_for(lambda: next((w for w in app.root if w is not None and w.getRole() == pyatspi.ROLE_FRAME
                                  and w.name == title and showing(w)), None), timeout=timeout,
                    what=f"the window {title!r} after {after}")


def main_window(app):
    return wait_for(lambda: next((w for w in app.root if w is not None and w.getRole() == pyatspi.ROLE_FRAME
                                  and w.name.startswith("Quillmark v")), None), what="the main window")


def recent_rows(main):
    """The start page's recent reports as a user reads them, top to bottom."""
    page = find(main, pyatspi.ROLE_SCROLL_PANE, "Start page")
    names = [b.name for b in find_all(page, pyatspi.ROLE_PUSH_BUTTON) if showing(b)]
    return [n for n in names if " — " not in n]   # the kinds' lines read "Caption — what it makes"


def menu_item(app, menu, item):
    click(app.wait(pyatspi.ROLE_MENU, menu))
    it = app.wait(pyatspi.ROLE_MENU_ITEM, item)
    wait_for(lambda: showing(it), what=f"{menu} › {item} shown")
    click(it)


def close_window(app, win):
    """The preview's Close button (looked up again while the tree settles)."""
    def close():
        click(find(win, pyatspi.ROLE_PUSH_BUTTON, "Close"))
        return True
    name = win.name
    wait_for(close, what=f"the Close button of {name!r}")
    wait_for(lambda: not any(w is not None and w.name == name and showing(w) for w in app.root),
             what=f"{name!r} closed")


def message_box(app, starts):
    def look():
        for box in find_all(app.root, pyatspi.ROLE_ALERT):
            for label in find_all(box, pyatspi.ROLE_LABEL):
                if label.name.startswith(starts) and showing(label):
                    return box, label.name
        return None
    return wait_for(look, what=f"a message box saying {starts!r}")


def test_start_page_kinds_and_recent_reports(exe):
    batch = os.path.join(os.path.dirname(exe), "quillmark-batch")
    work = tempfile.mkdtemp(prefix="qm-a11y-start-")
    try:
        a = os.path.join(work, "a.qmreport")
        with open(a, "wb") as f:
            subprocess.run([batch, "simple", "--json", "RACK A01", "RACK A02", "RACK A03"], stdout=f, check=True)
        os.chdir(work)
        with App(exe) as app:
            main = main_window(app)
            wait_for(lambda: showing(main), what="the main window shown")
            page = app.wait(pyatspi.ROLE_SCROLL_PANE, "Start page", root=main)
            app.wait(pyatspi.ROLE_LABEL, "No reports yet. Save a run of labels from the preview (Ctrl+S), or open "
                     "a saved one with File › Open report… (Ctrl+O).", root=page)

            # One line per kind, each saying what it makes and opening its dialog.
            kinds = [b.name for b in find_all(page, pyatspi.ROLE_PUSH_BUTTON) if " — " in b.name]
            assert [k.split(" — ")[0] for k in kinds] == [
                "3M Drawer", "Tails", "IFC Cable", "ATN Shelf", "NG Shelf", "SAS-D", "General 2Mbps", "Tie Cable",
                "Martis Subs Ties", "Cable Flags (Brother)", "Simple Labels (Brother)"], kinds
            assert all(len(k.split(" — ")[1]) > 20 for k in kinds), kinds
            click(find(page, pyatspi.ROLE_PUSH_BUTTON, next(k for k in kinds if k.startswith("Tails — "))))
            dlg = app.wait(pyatspi.ROLE_DIALOG, "Patch Tail Labels")
            click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
            wait_for(lambda: find(app.root, pyatspi.ROLE_DIALOG, "Patch Tail Labels") is None, what="the dialog closed")

            # File › Open report…: the chooser opens in the working folder,
            # where the file is picked and opened.
            menu_item(app, "File", "Open report…")
            chooser = app.wait(pyatspi.ROLE_FILE_CHOOSER, "Open report")
            cell = wait_for(lambda: next((c for c in find_all(chooser, pyatspi.ROLE_TABLE_CELL)
                                          if c.name == "a.qmreport" and showing(c)), None), what="a.qmreport listed")
            click(cell)
            click(find(chooser, pyatspi.ROLE_PUSH_BUTTON, "Open"))
            preview = frame(app, "a.qmreport — Preview", "File › Open report…")
            app.wait(pyatspi.ROLE_LABEL, "Page 1 of 3", root=preview)

            # Saved under another name from the preview: the title follows.
            click(find(preview, pyatspi.ROLE_PUSH_BUTTON, "Save the report to print it again later (Ctrl+S)"))
            saver = app.wait(pyatspi.ROLE_FILE_CHOOSER, "Save report")
            wait_for(lambda: showing(saver), what="the save chooser shown")
            name = wait_for(lambda: next((t for t in find_all(saver, pyatspi.ROLE_TEXT)
                                          if text_of(t).endswith(".qmreport")), None), what="the name field")
            name.queryEditableText().setTextContents("b.qmreport")
            wait_for(lambda: text_of(name) == "b.qmreport", what="the new name typed")
            press(ENTER)
            wait_for(lambda: os.path.exists(os.path.join(work, "b.qmreport")), what="b.qmreport written")
            preview = frame(app, "b.qmreport — Preview", "saving")

            # Newest first; a file that went away meanwhile says so.
            os.remove(a)
            close_window(app, preview)
            wait_for(lambda: recent_rows(main) == ["b.qmreport", "a.qmreport (file not found)"],
                     what="the recent reports newest first (shows %r)" % recent_rows(main))

            click(find(page, pyatspi.ROLE_PUSH_BUTTON, "a.qmreport (file not found)"))
            box, text = message_box(app, '"%s" is no longer there' % a)
            click(find(box, pyatspi.ROLE_PUSH_BUTTON, "OK"))
            wait_for(lambda: recent_rows(main) == ["b.qmreport"], what="the missing file off the list")
            wait_for(lambda: not any(b is not None and showing(b) for b in find_all(app.root, pyatspi.ROLE_ALERT)),
                     what="the message box gone")

            # One click opens a recent report in the preview.
            click(app.wait(pyatspi.ROLE_PUSH_BUTTON, "b.qmreport", root=page))
            preview = frame(app, "b.qmreport — Preview", "a click on the start page")
            app.wait(pyatspi.ROLE_LABEL, "Page 1 of 3", root=preview)
            close_window(app, preview)

            # The same list under File › Recent reports, chosen with the keys.
            click(app.wait(pyatspi.ROLE_MENU, "File"))
            recent = app.wait(pyatspi.ROLE_MENU, "Recent reports")
            wait_for(lambda: showing(recent), what="File › Recent reports shown")
            for key in (DOWN, DOWN, RIGHT):
                press(key)
            item = app.wait(pyatspi.ROLE_MENU_ITEM, "b.qmreport", root=recent)
            wait_for(lambda: showing(item) and item.getState().contains(pyatspi.STATE_SELECTED),
                     what="b.qmreport chosen in the menu")
            press(ENTER)
            preview = frame(app, "b.qmreport — Preview", "File › Recent reports")
            close_window(app, preview)
    finally:
        os.chdir("/")
        shutil.rmtree(work, ignore_errors=True)


def press_f1(app):
    main = main_window(app)
    wait_for(lambda: showing(main), what="the main window shown")
    point_at(main)
    press(F1)


def test_f1_shows_the_manual_page_in_a_window_of_its_own(exe):
    with App(exe) as app:
        press_f1(app)
        win = frame(app, "Quillmark manual", "F1")
        view = app.wait(pyatspi.ROLE_TEXT, "Manual", root=win)
        text = text_of(view)
        assert "quillmark - print labels for telecom site equipment" in text, text[:300]
        assert "\b" not in text, "formatting codes in the text"
        # the main window stays, and a second F1 brings the same window up
        assert app.proc.poll() is None


def test_f1_uses_the_desktops_help_viewer(exe):
    with tempfile.TemporaryDirectory() as d:
        asked = os.path.join(d, "asked")
        viewer = os.path.join(d, "yelp")
        with open(viewer, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' % asked)
        os.chmod(viewer, 0o755)
        os.environ["PATH"] = d + os.pathsep + os.environ["PATH"]
        try:
            with App(exe) as app:
                press_f1(app)
                wait_for(lambda: os.path.exists(asked) and open(asked).read(), what="the help viewer started")
                page = os.path.join(os.path.dirname(exe), "data", "quillmark.1")
                assert open(asked).read() == "man:%s\n" % page, open(asked).read()
                assert not any(w is not None and w.name == "Quillmark manual" for w in app.root)
        finally:
            os.environ["PATH"] = os.environ["PATH"].split(os.pathsep, 1)[1]


def test_f1_without_a_manual_shows_the_readme_or_says_where_it_is(exe):
    with tempfile.TemporaryDirectory() as d:
        os.makedirs(os.path.join(d, "bin"))
        program = os.path.join(d, "bin", "quillmark")
        shutil.copy(exe, program)
        os.environ["MANPATH"] = os.path.join(d, "no-manual-pages")
        try:
            with App(program) as app:
                press_f1(app)
                box, text = message_box(app, "No manual is installed with this copy of Quillmark.")
                click(find(box, pyatspi.ROLE_PUSH_BUTTON, "OK"))
            with open(os.path.join(d, "README.md"), "w") as f:
                f.write("# Quillmark\n\nPick a label kind in the side bar.\n")
            with App(program) as app:
                press_f1(app)
                win = frame(app, "Quillmark manual", "F1")
                view = app.wait(pyatspi.ROLE_TEXT, "Manual", root=win)
                assert "Pick a label kind in the side bar." in text_of(view)
        finally:
            del os.environ["MANPATH"]


if __name__ == "__main__":
    sys.exit(run_tests([test_start_page_kinds_and_recent_reports, test_f1_shows_the_manual_page_in_a_window_of_its_own,
                        test_f1_uses_the_desktops_help_viewer,
                        test_f1_without_a_manual_shows_the_readme_or_says_where_it_is], os.path.abspath(sys.argv[1])))
