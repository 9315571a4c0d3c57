#!/usr/bin/env bash
# Runs one test program on an X server of its own, so that tests running side by side
# never compete for window activation and keyboard focus.
set -u
if ! command -v Xvfb >/dev/null; then exec "$@"; fi
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
xpid=$!
for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
display=$(head -n1 "$fdfile")
rm -f "$fdfile"
if [ -z "$display" ]; then kill "$xpid" 2>/dev/null; echo "with-display: Xvfb did not start" >&2; exit 1; fi
DISPLAY=":$display" "$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit $rc
