#!/usr/bin/env bash
# scripts/demo without a display, against a build.
#
#   demo_test.sh SOURCE_DIR BUILD_DIR
#     kestrin: the demo says there is no display, announces its steps, ends
#     with a picture of each step and a saved file that Sarnive opened, says
#     nothing of Qt's runtime folder or size hints, leaves nothing in the
#     temporary folder, and leaves the program folder's Infor.sys as it was:
#     absent, or byte for byte; the walk as another user on a program
#     folder of mode 0700 names the folder and ends, without an abort.
#   demo_test.sh SOURCE_DIR BUILD_DIR --model NAME
#     that model in Chinese and in English: the walk ends well, with a
#     picture of each step and of each menu entry, and no box, dialog or
#     menu that the walk did not expect; in English the pages that are
#     mostly Chinese are the ones README.md lists for the plug-in.
set -euo pipefail
src=$1
build=$2
model=${4:-}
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
# run_demo ARGS...: the demo without a display, its temporary files in a
# folder of their own, which must be empty again afterwards.
run_demo() {
  rm -rf "$tmp/out" "$tmp/scratch"
  mkdir "$tmp/scratch"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR TMPDIR="$tmp/scratch" \
    "$src/scripts/demo" --build-dir "$tmp/build" --no-build --out "$tmp/out" "$@" \
    > "$tmp/log" 2>&1 || fail "the demo ($*) exited with $?"
  grep -q "no display found" "$tmp/log" || fail "the demo does not say that there is no display"
  if grep -q 'FAILED\|unexpected' "$tmp/log"; then fail "a step or an entry failed ($*)"; fi
  if grep -q 'XDG_RUNTIME_DIR\|propagateSizeHints' "$tmp/log"; then fail "Qt's messages reach the console"; fi
  [ -z "$(ls -A "$tmp/scratch")" ] || fail "the demo left $(ls -A "$tmp/scratch") in the temporary folder"
  # A picture of each entry the walk clicked.
  local entries
  entries=$(grep -c 'entry [0-9]\.[0-9] *ok' "$tmp/log" || true)
  [ "$entries" -gt 0 ] || fail "no menu entry was walked"
  [ "$(ls "$tmp/out"/menu_*.png | wc -l)" = "$entries" ] || fail "not a picture of each menu entry"
}
pictures() {
  for step in "$@"; do
    [ -s "$tmp/out/$step.png" ] || fail "no picture $step.png"
  done
}

# In English: the entries whose pages the walk found mostly Chinese are the
# ones README.md lists for the plug-in ("    - `Name`: 1.1, 4.4", or
# "every entry"; a plug-in without such a page has no line).
check_chinese_list() {
  local line plugin found listed rows
  line=$(grep '^demo walk: mostly Chinese in English, plug-in ' "$tmp/log") ||
    fail "the walk did not name the pages that are mostly Chinese"
  plugin=${line#*plug-in }
  plugin=${plugin%%:*}
  found=${line##*: }
  rows=$(grep -E "^    - \`$plugin\`: (every entry|[0-9]\.[0-9](, [0-9]\.[0-9])*)\$" "$src/README.md" || true)
  [ "$(printf '%s' "$rows" | grep -c .)" -le 1 ] || fail "README.md lists $plugin's mostly Chinese pages twice"
  listed=none
  [ -z "$rows" ] || listed=$(printf '%s' "${rows#*: }" | tr -d ,)
  if [ "$listed" = "every entry" ]; then
    listed=$(grep -o 'entry [0-9]\.[0-9] ' "$tmp/log" | cut -d' ' -f2 | tr '\n' ' ')
    listed=${listed% }
  fi
  [ "$found" = "$listed" ] ||
    fail "in English, $plugin's pages that are mostly Chinese are \"$found\"; README.md lists \"$listed\""
  echo "mostly Chinese in English, $plugin: $found (as README.md lists)"
}

if [ -n "$model" ]; then
  for language in zh en; do
    run_demo --model "$model" --language "$language"
    case $language in zh) name=Chinese ;; en) name=English ;; esac
    grep -q "main window in $name" "$tmp/log" || fail "Tavrix did not run in $name"
    [ "$language" = zh ] || check_chinese_list
    # The demo's last line names demo.tva only where the walk wrote it, and
    # the README names each model that walks without the online save.
    last=$(tail -n 1 "$tmp/log")
    if grep -q 'online save and Sarnive are left out' "$tmp/log"; then
      pictures 1_start 2_page_1_1
      [ ! -e "$tmp/out/demo.tva" ] || fail "a demo.tva without the online save"
      case $last in *demo.tva*) fail "the last line names a demo.tva the walk did not write: $last" ;; esac
      tr '\n' ' ' < "$src/README.md" |
        grep -q "every model of the table there walks;[^.]*\`$model\`[^.]*without the online save" ||
        fail "README.md does not name $model as walking without the online save"
    else
      pictures 1_start 2_page_1_1 3_online_save 4_sarnive
      grep -q '4 sarnive *ok' "$tmp/log" || fail "Sarnive did not open the saved file ($language)"
      [ -s "$tmp/out/demo.tva" ] || fail "no demo.tva"
      case $last in *demo.tva*) ;; *) fail "the last line does not name demo.tva: $last" ;; esac
    fi
    echo "demo --model $model --language $language: ok"
  done
  exit 0
fi

check_kestrin() {
  grep -q 'building\|starting the simulated instrument' "$tmp/log" || fail "the demo does not announce its steps"
  grep -q '在线保存: reading' "$tmp/log" || fail "the walk does not announce the online save"
  pictures 1_start 2_page_1_1 3_online_save 4_sarnive
  # Every entry of the Kestrin_RP menu.
  [ "$(ls "$tmp/out"/menu_*.png | wc -l)" = 27 ] || fail "not a picture of each of the 27 menu entries"
  # kestrin: device id 12 34 56, tag PT-101.
  grep -q '^DeviceNo=1193046' "$tmp/out/demo.tva" || fail "demo.tva lacks the instrument's device id"
  grep -q '^StationTag="PT-101 ' "$tmp/out/demo.tva" || fail "demo.tva lacks the instrument's tag"
  grep -q '4 sarnive *ok' "$tmp/log" || fail "Sarnive did not open the saved file"
}

# No settings file before: none after.
run_demo
check_kestrin
[ ! -e "$settings" ] || fail "the demo left an Infor.sys in the program folder"

# A settings file of the user's: the same bytes after, though the demo's
# own named the simulator's port and, with --language, another language.
printf '[COM port]\r\nCOM=COM3\r\n[LANGUAGE]\r\nLanguage=Simple Chinese\r\n[Kestrin_RP]\r\nnFlag=1\r\n' > "$settings"
cp "$settings" "$tmp/before"
run_demo --language en
check_kestrin
grep -q "main window in English" "$tmp/log" || fail "--language en did not run Tavrix in English"
check_chinese_list
cmp "$settings" "$tmp/before" || fail "the demo changed the program folder's Infor.sys"
[ ! -L "$settings" ] || fail "Infor.sys became a link"
echo "demo left the program folder as it was"

# The walk as another user on a program folder of mode 0700: the program
# names the folder and ends at its start, without an abort. As root the walk
# runs as a throw-away unprivileged user; otherwise the folder is this
# user's without the right to search it.
rights=$tmp/rights
mkdir -p "$rights/program" "$rights/out"
chmod 755 "$tmp" "$rights"
chmod 777 "$rights/out"
if [ "$(id -u)" = 0 ]; then
  chmod 700 "$rights/program"
else
  chmod 600 "$rights/program"
fi
status=0
env -u DISPLAY -u WAYLAND_DISPLAY TAVRIX_PROGRAM_DIR="$rights/program" \
  "$src/cmake/run_unprivileged" "$build/tools/tavrix-demo-walk" --port /dev/null --out "$rights/out" \
  > "$tmp/log" 2>&1 || status=$?
chmod 700 "$rights/program"
[ "$status" = 1 ] || fail "the walk on a program folder it may not search ended with $status, not 1"
grep -q "Cannot use the program folder \"$rights/program/\": Permission denied" "$tmp/log" ||
  fail "the program did not name the folder it may not search"
grep -q "the program ended at its start" "$tmp/log" || fail "the program did not end at its start"
echo "a program folder the user may not search is named, and the program ends"
