#!/usr/bin/python3
"""Help > Check for updates as a user meets it: a copy of the program in a
folder of its own, pointed at the loopback update server, which offers a
newer release. The user reads the announcement and the archive's place,
watches the download, and the new program starts in place of the old."""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

import pyatspi

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from atspi_util import App, click, find, find_all, run_tests, showing, wait_for  # noqa: E402

RIG = os.path.join(HERE, "..", "fixtures", "https-rig.sh")
NEW_PROGRAM = '#!/bin/bash\necho new >>"$QM_TEST_MARKER"\n'


def message_box(app, starts):
    """The message box whose text starts so, and that text."""
    def look():
        for role in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
            for box in find_all(app.root, role):
                for label in find_all(box, pyatspi.ROLE_LABEL):
                    if label.name.startswith(starts) and showing(label):
                        return box, label.name
        return None
    return wait_for(look, timeout=20, what=f"a message box saying {starts!r}")


def press_ok(box):
    ok = find(box, pyatspi.ROLE_PUSH_BUTTON, "OK")
    assert ok is not None, "the message box has no OK button"
    click(ok)


def test_check_for_updates_installs_a_newer_release(exe):
    with tempfile.TemporaryDirectory(prefix="qm-a11y-update-") as base:
        rig = os.path.join(base, "rig")
        # the server ends with this test, should it be killed
        subprocess.run([RIG, "up", rig], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, RIG_OWNER=str(os.getpid())))
        try:
            env = dict(line.split("=", 1) for line in open(os.path.join(rig, "rig.env")).read().split())
            # the new release: an archive holding the program file
            work = os.path.join(base, "work")
            os.makedirs(work)
            with open(os.path.join(work, "quillmark"), "w") as f:
                f.write(NEW_PROGRAM)
            os.chmod(os.path.join(work, "quillmark"), 0o755)
            with open(os.path.join(work, "data.bin"), "wb") as f:
                f.write(os.urandom(200000))   # incompressible: the download takes a while
            subprocess.run(["7za", "a", "-t7z", "-bso0", "-bsp0", "new.7z", "quillmark", "data.bin"], cwd=work,
                           check=True, stdout=subprocess.DEVNULL)
            archive = open(os.path.join(work, "new.7z"), "rb").read()
            www = os.path.join(rig, "www", "WebUpdates")
            os.makedirs(os.path.join(www, ".UpdateInfo"))
            os.makedirs(os.path.join(www, "Quillmark"))
            with open(os.path.join(www, "Quillmark", "quillmark-1.0.99.7z"), "wb") as f:
                f.write(archive)
            with open(os.path.join(www, ".UpdateInfo", "QuillmarkVersion.ini"), "w") as f:
                f.write("[VersInfo]\r\nMajor=1\r\nMinor=0\r\nRevision=99\r\nBuild=0\r\n[Linux]\r\n"
                        "FileName=quillmark-1.0.99.7z\r\nChecksum=%s\r\nFileSize=%d\r\n"
                        % (hashlib.sha256(archive).hexdigest(), len(archive)))
            # slow enough for the download dialog to be seen
            with open(os.path.join(rig, "routes.json"), "w") as f:
                f.write('{"/WebUpdates/Quillmark/quillmark-1.0.99.7z": {"kind": "slow", "chunk": 4096, "delay": 0.03}}')

            folder = os.path.join(base, "my programs")
            os.makedirs(folder)
            program = os.path.join(folder, "quillmark")
            shutil.copy(exe, program)
            marker = os.path.join(base, "marker")
            os.environ.update(QM_TEST_MARKER=marker, TEMP=os.path.join(base),
                              NO_PROXY="127.0.0.1,localhost", no_proxy="127.0.0.1,localhost")

            with App(program, "--update-server", env["BASE"], "--update-cafile", env["CA"]) as app:
                app.window()
                click(app.wait(pyatspi.ROLE_MENU, "Help"))
                item = app.wait(pyatspi.ROLE_MENU_ITEM, "Check for updates")
                wait_for(lambda: showing(item), what="the Check for updates item shown")
                click(item)

                box, text = message_box(app, "New version found.")
                assert "New version = 1.0.99" in text, text
                press_ok(box)
                box, text = message_box(app, "LocalSetup: ")
                assert text == "LocalSetup: " + os.path.join(folder, "update", "quillmark-1.0.99.7z"), text
                press_ok(box)

                dialog = app.wait(pyatspi.ROLE_DIALOG, "Downloading New Archive", timeout=20)
                wait_for(lambda: any(l.name.startswith("Download @ ") for l in find_all(dialog, pyatspi.ROLE_LABEL)),
                         what="the download's progress")
                assert find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Cancel") is not None
                rc = app.exit_code(timeout=60)
                assert rc == 0, f"exit code {rc}"

            wait_for(lambda: os.path.exists(marker) and open(marker).read().endswith("\n"),
                     what="the new program to start")
            assert open(marker).read() == "new\n"
            assert open(program).read() == NEW_PROGRAM
        finally:
            subprocess.run([RIG, "down", rig], check=False)


if __name__ == "__main__":
    sys.exit(run_tests([test_check_for_updates_installs_a_newer_release], os.path.abspath(sys.argv[1])))
