#!/usr/bin/env bash
# Installs the build folder $1 into a temporary DESTDIR under /usr and runs
# what was installed from there alone: a fresh home, no XDG data folders and
# nothing beside the installed programs, so every resource must come from
# the installed share/.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
gui=
cleanup() {
  if [ -n "$gui" ]; then kill "$gui" 2> /dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

DESTDIR=$tmp/root cmake --install "$build" --prefix /usr > /dev/null
usr=$tmp/root/usr
[ -z "$(find "$tmp/root" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files outside /usr"
for f in bin/zentavovindrel bin/vindrel-cli share/zentavovindrel/zentavovindrel.ini share/zentavovindrel/Demo.cfg \
         share/zentavovindrel/Help/English.LNG share/icons/hicolor/scalable/apps/zentavovindrel.svg \
         share/zentavovindrel/Help/QJ_English/html/qj_e4lkg.htm share/zentavovindrel/Help/JV_English/html/jv_e4lkg.htm \
         share/zentavovindrel/Help/ZQ_English/html/zq_e4lkg.htm share/zentavovindrel/Help/WQ_English/html/wq_e3cfb.htm \
         share/man/man1/vindrel-cli.1 share/bash-completion/completions/vindrel-cli; do
  [ -f "$usr/$f" ] || fail "$f not installed"
done
[ "$(ls "$usr/bin")" = "$(printf 'vindrel-cli\nzentavovindrel')" ] || fail "bin/ holds more: $(ls "$usr/bin")"

export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/.local/share XDG_CONFIG_HOME=$tmp/home/.config \
       XDG_DATA_DIRS=$tmp/no-data-dirs
unset XDG_DOCUMENTS_DIR
mkdir -p "$HOME" "$tmp/work"
cd "$tmp/work"

# --- vindrel-cli
cli=$usr/bin/vindrel-cli
"$cli" --help > help.txt
"$cli" --version | grep -Eqx 'vindrel-cli Rev\. [0-9]+\.[0-9]+\.[0-9]+' || fail "--version: $("$cli" --version)"
"$cli" scan --sim 1 > scan.txt 2> scan.err || fail "scan --sim 1 failed: $(cat scan.err)"
[ "$(wc -l < scan.txt)" -eq 2 ] || fail "scan --sim 1 found not one instrument: $(cat scan.txt)"

# --- the desktop program on the installed demo, offscreen until its first value
data=$HOME/Documents/zentavovindrel
mkdir "$tmp/gui-cwd"
(cd "$tmp/gui-cwd" && exec "$usr/bin/zentavovindrel" "$usr/share/zentavovindrel/Demo.cfg") > gui.txt 2>&1 &
gui=$!
for _ in $(seq 1200); do
  grep -qx "first value shown" "$data/Program.log.txt" 2> /dev/null && break
  kill -0 "$gui" 2> /dev/null || fail "zentavovindrel ended: $(cat gui.txt)"
  sleep 0.1
done
grep -qx "first value shown" "$data/Program.log.txt" || fail "no first value: $(cat "$data/Program.log.txt")"
cmp -s "$data/zentavovindrel.ini" "$usr/share/zentavovindrel/zentavovindrel.ini" ||
  fail "the settings are no copy of the installed template"
kill -TERM "$gui"
status=0
wait "$gui" || status=$?
gui=
[ "$status" -eq 0 ] || fail "zentavovindrel ended with $status on SIGTERM: $(cat gui.txt)"
# It wrote into the data folder only.
[ -z "$(find "$tmp/root" -newer help.txt)" ] || fail "written into the installed tree"
[ -z "$(ls -A "$tmp/gui-cwd")" ] || fail "written into the working folder: $(ls -A "$tmp/gui-cwd")"

# --- desktop entry and AppStream metadata
desktop-file-validate "$usr"/share/applications/*.desktop
appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml > appstream.txt ||
  fail "appstreamcli: $(cat appstream.txt)"

# --- the manual holds every command of --help, with its options
LC_ALL=C MANWIDTH=120 man -l "$usr/share/man/man1/vindrel-cli.1" > man.txt 2> man-err.txt
[ ! -s man-err.txt ] || fail "man -l: $(cat man-err.txt)"
commands=$(sed -n '/^Commands:/,/^$/s/^  \([a-z]*\) .*/\1/p' help.txt)
[ -n "$commands" ] || fail "no commands in --help"
for c in $commands; do
  grep -q "vindrel-cli $c" man.txt || fail "the manual lacks $c"
  for o in $("$cli" "$c" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
    grep -q -- "$o" man.txt || fail "the manual lacks $c $o"
  done
done

# --- bash completion: the options of the command typed, files after --record
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vindrel_cli
           printf "%s\n" "${COMPREPLY[@]}"' _ "$usr/share/bash-completion/completions/vindrel-cli" "$@"
}
[ "$(complete_words vindrel-cli s | sort | tr '\n' ' ')" = "scan simulate " ] || fail "commands: $(complete_words vindrel-cli s)"
complete_words vindrel-cli scan --s | grep -qx -- --sim || fail "scan --s"
complete_words vindrel-cli scan -- | grep -qx -- --csv && fail "scan offers --csv"
complete_words vindrel-cli poll --c | grep -qx -- --csv || fail "poll --c"
complete_words vindrel-cli poll --record sc | grep -qx scan.txt || fail "poll --record: no file"
echo "install test: passed"
