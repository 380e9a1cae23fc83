#!/usr/bin/env bash
# The package's control data and contents: its name and version, the
# dependencies dpkg-shlibdeps found plus those the program needs without
# linking to them, and exactly the files that cmake --install installs.
. "$(dirname "$0")/common.sh"
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = quillmark ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$QM_VERSION" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"

depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
# the labels' face, 7-Zip for the updater, CUPS (also when it is loaded at
# run time); then some that only dpkg-shlibdeps can have found
for d in fonts-urw-base35 p7zip-full libcups2 libc6 libstdc++6 libgtk-3-0 libpangocairo-1.0-0; do
  grep -qxF "$d" <<<"$names" || fail "Depends lacks $d: $depends"
done

# The same files as an install into a prefix, under /usr
diff -u <(cd "$PREFIX" && find . ! -type d | sed 's|^\./||' | sort) \
        <(dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort) ||
  fail "the package's files differ from the install's (- install, + package)"
# No maintainer scripts: dpkg triggers of the icon theme and of desktop-file-utils refresh the caches
ctrl=$(dpkg-deb --ctrl-tarfile "$DEB" | tar -t | sed 's|^\./||;/^$/d' | sort | tr '\n' ' ')
[ "$ctrl" = "control md5sums " ] || fail "control files: $ctrl"
echo "package $(basename "$DEB"): $(stat -c %s "$DEB") bytes, Depends: $depends"
