#!/usr/bin/env bash
# Installs the build into a fresh prefix, moves the install elsewhere, and plays the installed
# game headless from there with the source and build trees hidden (an empty directory mounted
# over each, in a user and mount namespace of its own). Exit 77 (skipped) where the machine
# allows no such namespace.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"  # the install must not depend on its prefix
prefix=$work/moved
for f in bin/zentrovale bin/zentrovale-bot bin/zentrovale-server share/zentrovale/content/scenes.json \
         share/applications/zentrovale.desktop share/icons/hicolor/scalable/apps/zentrovale.svg; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
grep -q '^Exec=zentrovale %u$' "$prefix/share/applications/zentrovale.desktop"
grep -q '^MimeType=x-scheme-handler/zentrovale;$' "$prefix/share/applications/zentrovale.desktop"

cat > "$work/script" <<'SCRIPT'
scene
seconds 2
scene
pref_get_int heart
SCRIPT
run='mount -t tmpfs none "$2" && mount -t tmpfs none "$1" && cd / && \
  HOME="$3/home" "$3/moved/bin/zentrovale" --headless --quiet --data-dir "$3/data" --script "$3/script"'
if ! unshare -rm true 2>/dev/null; then
  echo "no user namespaces here: cannot hide the source tree"
  exit 77
fi
out=$(unshare -rm bash -c "$run" hide "$source" "$build" "$work")
echo "$out"
grep -q '"name":"Menu"' <<<"$out" || { echo "the installed game did not reach the menu"; exit 1; }
