#!/usr/bin/python3
"""The 3M drawer job as a user does it, through the accessibility tree: click the
side-bar button, type the entries, OK, see the four pages in the preview, close
it, open the dialog again and find the sites in alphabetical order.

argv[1]: the quillmark program. Run under tests/fixtures/with_xvfb.sh."""
import os
import subprocess
import sys
import time

import pyatspi

TIMEOUT = 15.0


def wait_for(fn, what, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        try:
            v = fn()
            if v:
                return v
        except Exception as e:  # the tree may be half-built
            last = e
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}" + (f" ({last!r})" if last else ""))


def find(root, role, name):
    return pyatspi.findDescendant(root, lambda a: a is not None and a.getRole() == role and a.name == name)


def click(acc):
    """A real pointer click in the middle of the object."""
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(e.x + e.width // 2, e.y + e.height // 2, pyatspi.MOUSE_B1C)


def point_at(acc):
    """Moves the pointer over the object. With no window manager the window
    under the pointer has the keyboard, as a click on it would give it."""
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(e.x + e.width // 2, e.y + e.height // 2, pyatspi.MOUSE_ABS)


def type_keys(text):
    """Real key presses (XTest), one per character, to the focused control."""
    for ch in text:
        pyatspi.Registry.generateKeyboardEvent(ord(ch), None, pyatspi.KEY_SYM)
        time.sleep(0.02)


def press(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def text_of(acc):
    return acc.queryText().getText(0, -1)


def labelled(dialog, label):
    """The control that the label names (its mnemonic widget)."""
    lab = wait_for(lambda: find(dialog, pyatspi.ROLE_LABEL, label), f"label {label!r}")
    for r in lab.getRelationSet():
        if r.getRelationType() == pyatspi.RELATION_LABEL_FOR:
            return r.getTarget(0)
    raise AssertionError(f"label {label!r} names no control")


def focused(acc):
    return acc.getState().contains(pyatspi.STATE_FOCUSED)


def open_dialog(app):
    click(wait_for(lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "3M Drawer"), "the 3M Drawer button"))
    dlg = wait_for(lambda: find(app, pyatspi.ROLE_DIALOG, "3M Drawer Labels"), "the 3M drawer dialog")
    # The dialog opens with the caret in StacA.
    point_at(wait_for(lambda: find(dlg, pyatspi.ROLE_LABEL, "StacA"), "the StacA label"))
    wait_for(lambda: focused(labelled(dlg, "StacA")), "the focus in StacA")
    return dlg


def type_into(dialog, label, keys, shown):
    ctl = labelled(dialog, label)
    click(ctl)
    wait_for(lambda: focused(ctl), f"the focus in {label}")
    type_keys(keys)
    wait_for(lambda: text_of(ctl) == shown, f"{label} to show {shown!r} (shows {text_of(ctl)!r})")
    return ctl


def test_job_from_side_bar_to_preview_and_back(exe):
    env = dict(os.environ)
    env.pop("NO_AT_BRIDGE", None)  # the accessibility bridge must be on
    proc = subprocess.Popen([exe], env=env)
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        app = wait_for(lambda: next((a for a in desktop if a and a.get_process_id() == proc.pid), None),
                       "the program on the accessibility bus")

        dlg = open_dialog(app)
        # Letters become capitals as they are typed.
        type_into(dlg, "StacA", "kbtx", "KBTX")
        type_into(dlg, "StacB", "cbg", "CBG")
        type_into(dlg, "Remote Stac", "ptb", "PTB")
        # Tab into the distance selects its text; typing replaces it.
        for _ in range(3):
            press(0xff09)  # Tab
            time.sleep(0.05)
        distance = find(dlg, pyatspi.ROLE_LABEL, "km").parent[0]
        wait_for(lambda: focused(distance), "the focus in the distance")
        type_keys("12.345")
        wait_for(lambda: text_of(distance) == "12.345", "the typed distance")

        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "OK"))
        preview = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, "Preview"), "the preview")
        wait_for(lambda: find(preview, pyatspi.ROLE_LABEL, "Page 1 of 4"), "four pages in the preview")
        click(find(preview, pyatspi.ROLE_PUSH_BUTTON, "Last page (End)"))
        wait_for(lambda: find(preview, pyatspi.ROLE_LABEL, "Page 4 of 4"), "the last of four pages")
        # Escape closes the preview, as its Close button does.
        point_at(find(preview, pyatspi.ROLE_LABEL, "Page 4 of 4"))
        press(0xff1b)  # Escape
        wait_for(lambda: find(app, pyatspi.ROLE_FRAME, "Preview") is None
                 and find(app, pyatspi.ROLE_DIALOG, "3M Drawer Labels") is None,
                 "the preview and the dialog to close")

        # The next job starts from this one, with the sites in order.
        dlg = open_dialog(app)
        wait_for(lambda: text_of(labelled(dlg, "StacA")) == "CBG", "CBG in StacA")
        assert text_of(labelled(dlg, "StacB")) == "KBTX", text_of(labelled(dlg, "StacB"))
        assert text_of(labelled(dlg, "Remote Stac")) == "PTB"
        assert text_of(find(dlg, pyatspi.ROLE_LABEL, "km").parent[0]) == "12.345"
        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
        wait_for(lambda: find(app, pyatspi.ROLE_DIALOG, "3M Drawer Labels") is None, "the dialog to close")
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    exe = os.path.abspath(sys.argv[1])
    try:
        test_job_from_side_bar_to_preview_and_back(exe)
    except Exception as e:
        print(f"FAIL test_job_from_side_bar_to_preview_and_back: {e!r}")
        sys.exit(1)
    print("PASS test_job_from_side_bar_to_preview_and_back")
