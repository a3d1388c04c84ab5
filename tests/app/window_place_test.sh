#!/bin/bash
# The window comes back where the user dragged it, start after start, under a real window manager that
# frames it with a title bar and a border. Usage: window_place_test.sh <Lumora executable>
set -u
lumora=$1
for tool in Xvfb openbox xdotool xwininfo; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
# The window goes to this display, whatever platform the other window tests are given.
export DISPLAY=":$(head -1 "$work/display")" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
# Openbox names its theme late in its start, once it is ready to take windows; a window mapped before may be
# left unmanaged and unmapped.
for _ in $(seq 300); do xprop -root _OB_THEME 2>/dev/null | grep -q '"' && break; sleep 0.1; done
sleep 0.5

inside_corner() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x "," y}'
}

# The corner once the window manager has framed and placed the window: the same in three readings in a row.
settled_corner() {
    local last="" same=0 corner
    for _ in $(seq 100); do
        sleep 0.2
        corner=$(inside_corner "$1")
        if [ "$corner" = "$last" ]; then same=$((same + 1)); else same=0; fi
        last=$corner
        [ $same -ge 2 ] && break
    done
    echo "$last"
}

# Starts the window, lets the window manager frame it, reports its inside's corner and, given a distance,
# drags it that far with Alt held as people do; then closes it with Escape.
start_window() {
    "$lumora" >"$work/lumora.log" 2>&1 &
    local pid=$! window=""
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        kill -0 "$pid" 2>/dev/null && echo "the window did not appear" >&2 || echo "Lumora ended early" >&2
        cat "$work/lumora.log" >&2
        kill -0 "${pids[1]}" 2>/dev/null || echo "openbox has ended" >&2
        cat "$work/openbox.log" >&2
        kill "$pid" 2>/dev/null
        return 1
    fi
    local corner
    corner=$(settled_corner "$window")
    if [ $# -eq 2 ]; then
        local x=$((${corner%,*} + 100)) y=$((${corner#*,} + 100))
        xdotool mousemove $x $y keydown alt mousedown 1 sleep 0.2 \
            mousemove $((x + $1 / 2)) $((y + $2 / 2)) sleep 0.1 mousemove $((x + $1)) $((y + $2)) sleep 0.2 \
            mouseup 1 keyup alt
        corner=$(settled_corner "$window")
    fi
    echo "$corner"
    xdotool windowactivate --sync "$window" key --clearmodifiers Escape >/dev/null 2>&1
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# A low place, where a drift of a title bar each start shows at once.
placed=$(start_window 514 384) || exit 1
echo "dragged to $placed"
for start in 1 2 3 4 5 6; do
    corner=$(start_window) || exit 1
    echo "start $start: $corner"
    [ "$corner" = "$placed" ] || { echo "the window moved from $placed to $corner"; exit 1; }
done
