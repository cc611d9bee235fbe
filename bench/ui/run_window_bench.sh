#!/usr/bin/env bash
# The window's figures: on the offscreen platform, then under a private Xvfb
# display when Xvfb is installed (start to first paint there includes the X server).
#   bench/ui/run_window_bench.sh BUILD_DIR [RUNS]
set -euo pipefail

build=$(cd "${1:?usage: run_window_bench.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-15}
bench=$build/bench/ui/window_bench

echo
echo "== Window: the real window driven through its events"
QT_QPA_PLATFORM=offscreen "$bench" --runs "$runs" 2>/dev/null

if ! command -v Xvfb >/dev/null; then
    echo "Xvfb not installed: no figures under X"
    exit 0
fi
display=:$((150 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
DISPLAY=$display QT_QPA_PLATFORM=xcb "$bench" --runs "$runs" 2>/dev/null
