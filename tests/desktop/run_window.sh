#!/bin/sh
# Runs a window test program on a display: the current one when it works,
# otherwise a private Xvfb screen (Mesa's software renderer). Without either,
# the test is skipped (exit 77) with a message saying why. IH_XVFB_SCREEN=WxH
# sizes that screen (1280x720 unless told).
#
# Under the sanitizers the leak check is off for these programs: at exit the
# leak checker stops every thread, and with the GL driver's worker threads
# still up its tracer now and then crashes after a test has passed. The same
# game code runs leak-checked in the headless scenario tests.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
if [ -n "$DISPLAY" ] && command -v xdpyinfo >/dev/null 2>&1 && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 ${IH_XVFB_SCREEN:-1280x720}x24" "$@"
fi
echo "window test skipped: no DISPLAY and no xvfb-run (install xvfb)" >&2
exit 77
