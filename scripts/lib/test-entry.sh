#!/usr/bin/env bash
# The command of a test executable's ctest entry: runs it, and when its output shows LeakSanitizer's
# tracer faulting at a process's exit (the sanitizer runtime's own crash while it stops the threads to
# read their stacks, seen on loaded or few cores), runs it once more and lets that run decide: a fault
# or a failure in the second run fails the entry as before. The first run's output is kept, its fault
# lines reworded so that only a second fault matches the entry's failure patterns.
# Usage: test-entry.sh <executable> [arguments...]
first=$(mktemp)
trap 'rm -f "$first"' EXIT
"$@" >"$first" 2>&1
status=$?
if ! grep -q 'Tracer caught signal' "$first"; then
    cat "$first"
    exit "$status"
fi
sed -e 's/Tracer caught signal/[first run] tracer fault, signal/' \
    -e 's/LeakSanitizer has encountered a fatal error/[first run] leak check stopped/' "$first"
echo "test-entry: the first run ended in LeakSanitizer's tracer fault (status $status); running it once more"
exec "$@"
