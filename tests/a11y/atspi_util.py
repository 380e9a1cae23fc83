"""Helpers for user-like tests through the accessibility tree (AT-SPI, pyatspi).

Run with Debian's /usr/bin/python3 (pyatspi is a Debian package) inside
tests/fixtures/with_xvfb.sh, which gives each test its own X server and
session bus. Typical use:

    from atspi_util import App, wait_for, click, find, find_all
    with App(sys.argv[1]) as app:
        click(app.wait(pyatspi.ROLE_PUSH_BUTTON, "3M Drawer"))
        dlg = app.wait(pyatspi.ROLE_DIALOG, "3M Drawer Labels")
        set_text(app.wait(pyatspi.ROLE_TEXT, "Site A", root=dlg), "CBG")
        click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "OK"))
        assert app.exit_code(timeout=10) == 0     # after File > Exit

Buttons that open a modal dialog must be clicked with the pointer (click),
not with do_action: an action run through the bridge would freeze the
program's accessibility side until the dialog closes.
"""
import os
import subprocess
import time

import pyatspi
from gi.repository import GLib

__all__ = ["SIDE_BAR", "App", "wait_for", "find", "find_all", "click", "do_action", "set_text", "text_of",
           "showing", "run_tests", "point_at", "press", "type_keys", "focused", "labelled", "type_into",
           "table_rows", "open_from_side_bar", "close_preview"]


# The side bar as a user sees it: each page's header and its buttons.
SIDE_BAR = [
    ("Fiber Labels (Brother)", ["3M Drawer", "Tails", "IFC Cable"]),
    ("System Labels (Brother)", ["ATN Shelf", "NG Shelf", "SAS-D"]),
    ("Block Labels (Krone, Quante)", ["General 2Mbps", "Tie Cable", "Martis Subs Ties"]),
    ("Misc", ["Cable Flags (Brother)", "Simple Labels (Brother)"]),
]


# A wait's time limit only guards against a hang: never shorter than this, so
# that a loaded machine cannot fail a test by being slow.
HANG_GUARD = 120.0


def wait_for(fn, timeout=HANG_GUARD, step=0.05, what=None):
    """Calls fn until it returns something true; raises TimeoutError after timeout seconds."""
    end = time.monotonic() + max(timeout, HANG_GUARD)
    last = None
    while time.monotonic() < end:
        try:
            v = fn()
            if v:
                return v
        except Exception as e:          # the tree may be half-built while the program starts
            last = e
        time.sleep(step)
    raise TimeoutError(f"timed out waiting for {what or getattr(fn, '__doc__', None) or fn}"
                       + (f" (last error: {last!r})" if last else ""))


def _walked(walk):
    """A walk of the tree, walked again when an object in it went away on the
    way (a list's cells and a relaid-out dialog's parts are made anew, and
    the program's side may drop one between listing and asking it)."""
    for attempt in range(20):
        try:
            return walk()
        except GLib.Error as e:
            if "does not exist" not in str(e) or attempt == 19:
                raise
            time.sleep(0.05)


def find(root, role, name):
    """The first descendant of root with this role and accessible name, or None."""
    return _walked(lambda: pyatspi.findDescendant(
        root, lambda a: a is not None and a.getRole() == role and a.name == name))


def find_all(root, role):
    """Every descendant of root with this role, in tree order."""
    return _walked(lambda: pyatspi.findAllDescendants(root, lambda a: a is not None and a.getRole() == role))


def showing(acc):
    """True when the object is on screen (its window is mapped and it is not hidden)."""
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def click(acc):
    """A real pointer click in the middle of the object, as a user would."""
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if e.width <= 0 or e.height <= 0:
        raise RuntimeError(f"{acc.name!r} has no area on screen")
    pyatspi.Registry.generateMouseEvent(e.x + e.width // 2, e.y + e.height // 2, pyatspi.MOUSE_B1C)


def do_action(acc, name=None):
    """Runs the object's action (the first, or the one called name), e.g. a menu item's "click"."""
    act = acc.queryAction()
    for i in range(act.nActions):
        if name is None or act.getName(i) == name:
            return act.doAction(i)
    raise RuntimeError(f"{acc.name!r} has no action {name!r}")


def set_text(acc, text):
    acc.queryEditableText().setTextContents(text)


def text_of(acc):
    return acc.queryText().getText(0, -1)


def point_at(acc):
    """Moves the pointer over the object. With no window manager the window
    under the pointer has the keyboard, as a click on it would give it."""
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(e.x + e.width // 2, e.y + e.height // 2, pyatspi.MOUSE_ABS)


def press(keysym):
    """A real key press and release (XTest) to the focused control."""
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    time.sleep(0.02)


def type_keys(text):
    """Types the text key by key (characters without Shift)."""
    for ch in text:
        press(ord(ch))


def focused(acc):
    return acc.getState().contains(pyatspi.STATE_FOCUSED)


def labelled(dialog, label):
    """The control that the label names (its mnemonic widget)."""
    lab = wait_for(lambda: find(dialog, pyatspi.ROLE_LABEL, label), what=f"the label {label!r}")
    for r in lab.getRelationSet():
        if r.getRelationType() == pyatspi.RELATION_LABEL_FOR:
            return r.getTarget(0)
    raise AssertionError(f"the label {label!r} names no control")


def type_into(dialog, label, keys, shown):
    """Clicks the control the label names, types the keys and waits until it shows `shown`."""
    ctl = labelled(dialog, label)
    click(ctl)
    wait_for(lambda: focused(ctl), what=f"the focus in {label}")
    type_keys(keys)
    wait_for(lambda: text_of(ctl) == shown, timeout=5, what=f"{label} to show {shown!r} (shows {text_of(ctl)!r})")


def table_rows(table):
    """The cell texts of a table, row by row, as a screen reader reads them
    (None for a cell that is not there, as while the table changes)."""
    t = table.queryTable()
    cell = lambda r, c: getattr(t.getAccessibleAt(r, c), "name", None)  # noqa: E731
    return [[cell(r, c) for c in range(t.nColumns)] for r in range(t.nRows)]


def open_from_side_bar(app, page, button, dialog):
    """Opens the side bar's page, clicks the button, returns the dialog it opens."""
    click(app.wait(pyatspi.ROLE_PUSH_BUTTON, page))
    b = app.wait(pyatspi.ROLE_PUSH_BUTTON, button)
    wait_for(lambda: showing(b), what=f"the button {button!r} shown")
    click(b)
    dlg = app.wait(pyatspi.ROLE_DIALOG, dialog)
    # Built whole once its preview strip (made as it shows) is there.
    wait_for(lambda: find(dlg, pyatspi.ROLE_CHECK_BOX, "Preview of the labels"), what="the dialog's preview strip")
    return dlg


def strip_says(dialog):
    """What the preview strip under a label dialog's controls says beside its
    labels ("3 labels \u00b7 0.72 m of 9 mm tape"), or None."""
    return next((a.name for a in find_all(dialog, pyatspi.ROLE_LABEL) if "\u00b7" in (a.name or "")), None)


def close_preview(app, preview, label, dialog, check=None):
    """Escape over the preview's label closes the preview, as its Close button
    does. Nothing was printed, so the label dialog it came from is there
    again with its entries (check(dialog) looks at them); Cancel then closes
    it."""
    point_at(find(preview, pyatspi.ROLE_LABEL, label))
    press(0xff1b)  # Escape
    wait_for(lambda: find(app.root, pyatspi.ROLE_FRAME, dialog + " — Preview") is None,
             what="the preview to close")
    dlg = wait_for(lambda: find(app.root, pyatspi.ROLE_DIALOG, dialog), what="the dialog back after the preview")
    if check:
        check(dlg)
    click(find(dlg, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    wait_for(lambda: find(app.root, pyatspi.ROLE_DIALOG, dialog) is None, what="the dialog to close")


class App:
    """The program started with the accessibility bridge on; ends it on leaving the with-block."""

    def __init__(self, exe, *args, timeout=15.0):
        self.exe = os.path.abspath(exe)
        env = dict(os.environ)
        env.pop("NO_AT_BRIDGE", None)   # the bridge must be on here
        self.proc = subprocess.Popen([self.exe, *args], env=env)
        name = os.path.basename(self.exe)
        desktop = pyatspi.Registry.getDesktop(0)
        try:
            self.root = wait_for(lambda: next((a for a in desktop if a is not None and a.name == name), None),
                                 timeout=timeout, what=f"the program {name!r} on the accessibility bus")
        except Exception:
            self.close()
            raise

    def wait(self, role, name, root=None, timeout=10.0):
        """Waits until an object with this role and name exists below root (default: the program)."""
        r = root if root is not None else self.root
        return wait_for(lambda: find(r, role, name), timeout=timeout, what=f"{pyatspi.Role(role)} {name!r}")

    def window(self, timeout=10.0):
        """The program's first frame (main window)."""
        return wait_for(lambda: next((w for w in self.root if w is not None and w.getRole() == pyatspi.ROLE_FRAME),
                                     None), timeout=timeout, what="the main window")

    def exit_code(self, timeout=10.0):
        """Waits for the program to end by itself; returns its exit code."""
        return self.proc.wait(max(timeout, HANG_GUARD))

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def run_tests(tests, *args):
    """Runs each test(*args); prints PASS/FAIL lines; returns the exit status (1 when any failed)."""
    failed = 0
    for t in tests:
        t0 = time.monotonic()
        try:
            t(*args)
            print(f"PASS {t.__name__} {time.monotonic() - t0:.2f}s", flush=True)
        except Exception as e:
            failed += 1
            print(f"FAIL {t.__name__}: {e!r}", flush=True)
    return 1 if failed else 0
