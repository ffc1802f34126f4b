#!/usr/bin/env bash
# scripts/demo without a display, against a build: it says so, ends with a
# picture of each step and a saved file that Sarnive opened, and leaves the
# program folder's Infor.sys as it was: absent, or byte for byte.
#
#   demo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tavrix-demo-test-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# A program folder of the test's own (links to the build's files), so the
# settings file in it is the test's to set.
mkdir -p "$tmp/build/bin"
for f in "$build/bin"/*; do
  [ "${f##*/}" = Infor.sys ] || ln -s "$f" "$tmp/build/bin/"
done
ln -s "$build/tools" "$tmp/build/tools"
settings=$tmp/build/bin/Infor.sys

fail() { echo "FAILED: $*" >&2; cat "$tmp/log" >&2; exit 1; }
run_demo() {
  rm -rf "$tmp/out"
  env -u DISPLAY -u WAYLAND_DISPLAY "$src/scripts/demo" --build-dir "$tmp/build" --no-build --out "$tmp/out" \
    > "$tmp/log" 2>&1 || fail "the demo exited with $?"
  grep -q "no display found" "$tmp/log" || fail "the demo does not say that there is no display"
  for step in 1_start 2_page_1_1 3_online_save 4_sarnive; do
    [ -s "$tmp/out/$step.png" ] || fail "no picture $step.png"
  done
  # Every entry of the Kestrin_RP menu, each without a surprise.
  [ "$(ls "$tmp/out"/menu_*.png | wc -l)" = 27 ] || fail "not a picture of each of the 27 menu entries"
  if grep -q 'entry .* FAILED' "$tmp/log"; then fail "a menu entry failed"; fi
  # kestrin: device id 12 34 56, tag PT-101.
  grep -q '^DeviceNo=1193046' "$tmp/out/demo.tva" || fail "demo.tva lacks the instrument's device id"
  grep -q '^StationTag="PT-101 ' "$tmp/out/demo.tva" || fail "demo.tva lacks the instrument's tag"
  grep -q '4 sarnive *ok' "$tmp/log" || fail "Sarnive did not open the saved file"
}

# No settings file before: none after.
run_demo
[ ! -e "$settings" ] || fail "the demo left an Infor.sys in the program folder"

# A settings file of the user's: the same bytes after, though the demo's
# own named the simulator's port.
printf '[COM port]\r\nCOM=COM3\r\n[LANGUAGE]\r\nLanguage=Simple Chinese\r\n[Kestrin_RP]\r\nnFlag=1\r\n' > "$settings"
cp "$settings" "$tmp/before"
run_demo
cmp "$settings" "$tmp/before" || fail "the demo changed the program folder's Infor.sys"
[ ! -L "$settings" ] || fail "Infor.sys became a link"
echo "demo left the program folder as it was"
