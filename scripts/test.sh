#!/usr/bin/env bash
# Installs what is missing, checks the layout and spelling of the sources, builds everything
# with warnings as errors and runs every test; then builds the widget-free core with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the core tests again under them;
# last, every fuzz target for a short fixed number of inputs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/check-format.sh"
"$here/scripts/check-spelling.sh"

export QT_QPA_PLATFORM=offscreen
jobs=${JOBS:-$(nproc)}

"$here/scripts/build.sh" "$here/build-test" -DTALLYBURN_WERROR=ON
# Tests that talk over the session bus get a private one.
dbus-run-session -- ctest --test-dir "$here/build-test" --output-on-failure -j "$jobs"

if [ "${TALLYBURN_SKIP_SANITIZERS:-0}" != 1 ]; then
  BUILD_TYPE=Debug "$here/scripts/build.sh" "$here/build-asan" \
    -DTALLYBURN_WERROR=ON -DTALLYBURN_SANITIZE=ON -DTALLYBURN_CORE_ONLY=ON
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    dbus-run-session -- ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs" -L core
fi
if [ "${TALLYBURN_SKIP_FUZZ:-0}" != 1 ]; then
  # Every fuzz target over its seeds and a few thousand inputs more, as a quick check that no
  # reader has regressed; the long runs are scripts/fuzz.sh with a time (docs/reliability.md).
  "$here/scripts/fuzz.sh" --runs 3000
fi
echo "all tests passed"
