# Sourced by the end-to-end tests: a work folder, a free X display of its own under
# Xvfb with the openbox window manager, and helpers that wait on windows, type keys
# and compare images. Everything started is ended on exit. A failure lists the
# windows and leaves a screenshot in the folder the test was started in, where
# GRABWINDOW (a program that saves a window as PNG) is given.
work="$(mktemp -d)"
artifacts="$PWD" # a screenshot of a failure lands here
# The programs' settings (a window's size, its recent files) start afresh in the work
# folder, whatever an earlier run or the developer's own use left.
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "${E2E_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    xdotool search --name . getwindowname %@ >&2 2>/dev/null || true
    [ -z "${grabwindow:-}" ] ||
        "$grabwindow" "$(xwininfo -root | awk '/Window id:/ { print $4 }')" \
            "$artifacts/e2e-failure.png" 2>/dev/null || true
    exit 1
}

# A free display of our own.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
# The window manager is up once it owns the screen's WM selection.
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

# wait_window NAME-REGEX: prints the id of a visible window so named, within 10 s.
wait_window() {
    local id
    for _ in $(seq 200); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)" || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    fail "no window named /$1/ appeared"
}
# wait_active ID: waits until window ID has the keyboard focus, within 10 s.
wait_active() {
    for _ in $(seq 200); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) did not get the focus"
}
# wait_gone NAME-REGEX: waits until no visible window is so named, within 10 s.
wait_gone() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.05
    done
    fail "window /$1/ did not go"
}
# wait_popup: waits until the program shows one more window than the main ones.
windows_of_program() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l; }
wait_windows() {
    for _ in $(seq 200); do
        [ "$(windows_of_program)" -eq "$1" ] && return 0
        sleep 0.05
    done
    fail "expected $1 windows of the program, saw $(windows_of_program)"
}
keys() { xdotool key --clearmodifiers --delay 30 "$@"; }
caption() { xdotool getwindowname "$1"; }

# changes ORIGINAL IMAGE: "position:new" per changed byte (1-based, decimal).
changes() {
    local position old new out=()
    while read -r position old new; do
        out+=("$position:$((8#$new))") # cmp -l gives the bytes in octal
    done < <(cmp -l "$1" "$2" || true)
    echo "${out[*]}"
}
