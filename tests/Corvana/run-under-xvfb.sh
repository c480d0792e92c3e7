#!/bin/sh
# Runs a command on its own Xvfb server (1920x1080x24); the server picks a
# free display itself, so tests running in parallel never collide.
set -e
fifo_dir=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo_dir/display" 2>/dev/null &
xvfb=$!
read -r display <"$fifo_dir/display"
# Address-sanitizer runs (the sanitizer environment sets the variable): the GL
# driver stays loaded to the end, so LeakSanitizer still sees what its globals
# own; preloaded, it comes before the sanitizer's runtime, hence the option.
if [ -n "${CORVANA_GL_DRIVER_PRELOAD:-}" ]; then
  export LD_PRELOAD="$CORVANA_GL_DRIVER_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
