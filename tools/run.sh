#!/usr/bin/env bash
# Starts the desktop program zentavovindrel from build/ (tools/setup.sh
# builds it) on the demo configuration: a simulated loop of three
# instruments with live views. Arguments go after it, so a configuration
# named there is loaded instead. Without a display ($DISPLAY and
# $WAYLAND_DISPLAY unset, and no Qt platform chosen through $QT_QPA_PLATFORM)
# the headless companion's live demo on the simulated line runs instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if [ -x build/bin/vindrel-cli ]; then
    echo "run: no display (DISPLAY and WAYLAND_DISPLAY unset): running the headless live demo 'vindrel-cli poll --sim 3' instead"
    exec build/bin/vindrel-cli poll --sim 3
  fi
  echo "run: no display (DISPLAY and WAYLAND_DISPLAY unset): running the simulated-line demo 'vindrel-demo' instead"
  exec build/bin/vindrel-demo
fi
# The build's copy of the demo: saving it changes the build folder, not the sources.
exec build/bin/zentavovindrel "/C:$PWD/build/bin/Demo.cfg" "$@"
