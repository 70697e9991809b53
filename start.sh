#!/usr/bin/env bash
# Starts the interpreter in the caller's folder with the caller's arguments, after building it in
# the checkout (installing what the build needs). Nothing is printed when nothing has changed; the
# build's own messages go to standard error, so `./start.sh FILE > out` gets only the results.
set -euo pipefail
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="$checkout/build/release"

"$checkout/scripts/setup.sh" >&2
if [ ! -f "$build/build.ninja" ]; then
    echo "building $build/quarn" >&2
    cmake -S "$checkout" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# --quiet drops the progress lines; what remains is compiler output, plus ninja's and CMake's
# status lines, which say nothing when the build succeeds.
ninja -C "$build" --quiet quarn 2>&1 |
    { grep -v -e '^ninja: Entering directory' -e '^ninja: no work to do' -e '^-- ' || true; } >&2
exec "$build/quarn" "$@"
