#!/usr/bin/env bash
# The installed desktop entry, AppStream metadata and icon, as desktops and
# software centres read them: valid, naming each other and the installed
# program by the one application id, and the release being this version.
. "$(dirname "$0")/common.sh"
desktop=$PREFIX/share/applications/$QM_APP_ID.desktop
metainfo=$PREFIX/share/metainfo/$QM_APP_ID.metainfo.xml
icon=$PREFIX/share/icons/hicolor/scalable/apps/$QM_APP_ID.svg
for f in "$desktop" "$metainfo" "$icon"; do [ -f "$f" ] || fail "not installed: $f"; done

# Valid, with not even a hint (a second main category, say)
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
# the whole tree: the metainfo's launchable and the desktop entry together
appstreamcli validate-tree --no-net "$PREFIX" || fail "appstreamcli validate-tree"

# The entry starts the installed program with the installed icon
key() { sed -n "s/^$1=//p" "$desktop"; }
# (%f: a saved run of labels opened from a file manager opens in the preview)
[ "$(key Exec)" = "quillmark %f" ] || fail "Exec=$(key Exec)"
[ -x "$PREFIX/bin/$(key Exec | cut -d' ' -f1)" ] || fail "Exec names no installed program"
[ "$(key MimeType)" = "application/x-quillmark-report;" ] || fail "MimeType=$(key MimeType)"

# The file type of saved labels: a valid shared-mime-info package that knows
# a saved report by its name and by its first bytes
mime=$PREFIX/share/mime/packages/$QM_APP_ID.xml
[ -f "$mime" ] || fail "not installed: $mime"
datadir=$(mktemp -d); trap 'rm -rf "$datadir"' EXIT
mimedb=$datadir/mime
mkdir -p "$mimedb/packages" && cp "$mime" "$mimedb/packages/"
out=$(XDG_DATA_HOME=$datadir XDG_DATA_DIRS=$datadir update-mime-database "$mimedb" 2>&1) || fail "update-mime-database: $out"
[ -z "$out" ] || fail "update-mime-database: $out"
grep -qx 'application/x-quillmark-report' "$mimedb/types" || fail "the type is not in the database"
grep -q '^50:application/x-quillmark-report:\*\.qmreport$' "$mimedb/globs2" || fail "no glob for *.qmreport"
[ "$(key Icon)" = "$QM_APP_ID" ] || fail "Icon=$(key Icon), not $QM_APP_ID"
# The program registers under the same id, which is how a desktop finds the
# entry of a running window
grep -qaF "$QM_APP_ID" "$PREFIX/bin/quillmark" || fail "the program does not use the id $QM_APP_ID"

# The metainfo: its id, its launchable, and one release, this version, dated
/usr/bin/python3 - "$metainfo" "$QM_APP_ID" "$QM_VERSION" <<'PY'
import re, sys
import xml.etree.ElementTree as ET
path, app_id, version = sys.argv[1:]
c = ET.parse(path).getroot()
assert c.findtext("id") == app_id, c.findtext("id")
assert c.findtext("launchable[@type='desktop-id']") == app_id + ".desktop"
rel = c.findall("releases/release")
assert [r.get("version") for r in rel] == [version], [r.get("version") for r in rel]
assert re.fullmatch(r"\d{4}-\d\d-\d\d", rel[0].get("date") or ""), rel[0].get("date")
assert not c.findall("screenshots"), "screenshots listed, but there are none"
PY

# The icon renders at 16 px as the label (yellow) on the cable (dark)
/usr/bin/python3 - "$icon" <<'PY'
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf
for size in (16, 48):
    pb = GdkPixbuf.Pixbuf.new_from_file_at_size(sys.argv[1], size, size)
    assert (pb.get_width(), pb.get_height()) == (size, size), (pb.get_width(), pb.get_height())
    px, n, stride = pb.get_pixels(), pb.get_n_channels(), pb.get_rowstride()
    def at(x, y):
        o = y * stride + x * n
        return tuple(px[o:o + 3])
    mid = size // 2
    r, g, b = at(mid, size * 5 // 16)        # on the tape, above the text
    assert r > 200 and g > 150 and b < 80, ("tape not yellow", size, (r, g, b))
    r, g, b = at(0, mid)                     # the cable at the left edge
    assert max(r, g, b) < 110, ("cable not dark", size, (r, g, b))
PY
echo "desktop entry, metainfo and icon: ok"
