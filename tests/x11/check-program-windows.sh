#!/usr/bin/env bash
# Starts the program under the caller's X server and window manager (run it through
# under-openbox.sh) three times over the same new program and settings folders: at the first
# run and after two restarts every window's frame, title bar included, must be on the screen
# and in the same place, and closing the main window from its title bar must end the process.
# Usage: tests/x11/check-program-windows.sh <tallyburn executable>
set -euo pipefail
program=$1
for tool in xdotool wmctrl xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "check-program-windows: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "check-program-windows: no display; run it through under-openbox.sh" >&2; exit 1; }

work=$(mktemp -d)
stop() {
  if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT
mkdir -p "$work/config/Corvalet"
# A configured operator, so that no first-run question waits for an answer.
printf '[General]\nCallsign=W1XYZ\nOperatorLocation=1\n[WebServer]\nWebServerPort=0\n' >"$work/config/Corvalet/Tallyburn.ini"
read -r screen_width screen_height < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')

fail() { echo "check-program-windows: $*" >&2; exit 1; }

# "<kind> <frame left> <frame top> <frame width> <frame height>" for each window of the process.
frames() {
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    name=$(xdotool getwindowname "$id")
    case "$name" in
      "Tallyburn "* | "Spot Database"*) kind=main ;;
      "@ "*) kind=cluster ;;
      *) kind=$(printf '%s' "$name" | tr -c 'A-Za-z0-9\n' '_') ;;
    esac
    read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                                   /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    # left, right, top, bottom
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    echo "$kind $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
  done | sort
}

for run in 1 2 3; do
  "$program" --home "$work/home" --config-dir "$work/config" >"$work/run$run.log" 2>&1 &
  pid=$!
  # Settled once the main window shows and no frame has moved for a while: the window
  # manager has framed the windows and they have taken their places.
  : >"$work/frames$run"
  steady=0
  for _ in $(seq 1 300); do
    sleep 0.1
    frames "$pid" >"$work/now"
    if grep -q '^main ' "$work/now" && cmp -s "$work/now" "$work/frames$run"; then
      steady=$((steady + 1))
      [ "$steady" -ge 10 ] && break
    else
      steady=0
      cp "$work/now" "$work/frames$run"
    fi
  done
  grep -q '^main ' "$work/frames$run" || fail "run $run: no main window; $(cat "$work/run$run.log")"
  while read -r kind fx fy fw fh; do
    if [ "$fx" -lt 0 ] || [ "$fy" -lt 0 ] || [ $((fx + fw)) -gt "$screen_width" ] || [ $((fy + fh)) -gt "$screen_height" ]; then
      fail "run $run: the $kind window's frame ${fw}x${fh} at $fx,$fy is not on the ${screen_width}x${screen_height} screen"
    fi
  done <"$work/frames$run"
  if [ "$run" -gt 1 ] && ! diff -u "$work/frames1" "$work/frames$run" >&2; then
    fail "run $run: the windows are not where they were at the first run"
  fi
  main=$(xdotool search --onlyvisible --pid "$pid" --name '^(Tallyburn |Spot Database)' | head -n 1)
  wmctrl -i -c "$main"
  # The shutdown saves and syncs the spot database; a loaded machine may take a while.
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "run $run: the program did not end when its main window closed; windows: $(xdotool search --onlyvisible --pid "$pid" --name . getwindowname %@ 2>/dev/null | tr '\n' '|'); $(cat "$work/run$run.log")"
  wait "$pid" || fail "run $run: the program ended with status $?"
done
echo "check-program-windows: $(wc -l <"$work/frames1") windows on the screen and in place over three runs"
cat "$work/frames1"
