#!/usr/bin/env bash
# End-to-end: the real program in a real X server (Xvfb, with the openbox window
# manager), driven by synthetic keys through xdotool, as a person would, and by the
# mouse for one drag of a file onto the window. After each Save the image is
# compared with the bytes expected; captions are read from the windows. Every wait
# is on a window appearing or going, with a deadline.
#
# usage: e2e.sh PROGRAM MAKEIMAGE REVISION DRAGSOURCE GRABWINDOW (REVISION: the
# About caption's revision number; DRAGSOURCE: a program that drags a file as a
# file manager does; GRABWINDOW: one that saves a window as PNG, for failures)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "$1")"
makeimage="$(realpath "$2")"
revision="$3"
dragsource="$(realpath "$4")"
grabwindow="$(realpath "$5")"
source "$here/xsession.sh"

save_and_confirm() {
    keys space
    wait_active "$(wait_window '^QuendleStoreEdit$')"
    keys Return
    wait_gone '^QuendleStoreEdit$'
}

# From a freshly opened image (Text8 has the focus): store 12 by name (eight Tabs
# reach the store-name list), then the next item in slot 3's list (five Shift+Tabs
# back), then Save (six Tabs on to the button) and its message.
save_next_item_of_store_12_slot_3() {
    base=$(windows_of_program)
    keys Tab Tab Tab Tab Tab Tab Tab Tab F4
    wait_windows $((base + 1))
    keys Down Down Down Down Down Down Down Down Down Down Down Down Return
    wait_windows "$base"
    keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Down
    keys Tab Tab Tab Tab Tab Tab
    save_and_confirm
}

mkdir -p "$work/my roms"
rom="$work/my roms/rom a.smc" # xdotool types non-ASCII unreliably; the widget tests cover it
"$makeimage" --possessed "$rom"
cp "$rom" "$work/original.smc"

cd "$work"
QT_XCB_NO_XI2=1 QT_QPA_PLATFORMTHEME= QT_QPA_PLATFORM=xcb "$program" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)

main="$(wait_window '^Quendle store edit$')"
wait_active "$main"
[ "$(caption "$main")" = "Quendle store edit" ] || fail "start caption: $(caption "$main")"

# OpenRom through the real file dialog: type the path, Enter; the path message.
keys ctrl+o
dialog="$(wait_window '^(Open|Open File)$')"
wait_active "$dialog"
xdotool type --delay 15 "$rom"
keys Return
wait_active "$(wait_window '^QuendleStoreEdit$')"
keys Return
wait_gone '^QuendleStoreEdit$'
wait_active "$main"
[ "$(caption "$main")" = "Quendle store edit Rom is possessed, Boo!" ] ||
    fail "caption after opening a possessed image: $(caption "$main")"

save_next_item_of_store_12_slot_3
# Store 12, slot 3 held 213 in the demo image; the next item is 214.
got="$(changes "$work/original.smc" "$rom")"
[ "$got" = "1407248:214" ] || fail "after the item save, changed bytes: '$got'"
cp "$rom" "$work/step1.smc"

# Store 20 by number: one Tab to the store-number list, eight entries down.
keys Tab F4
wait_windows $((base + 1))
keys Down Down Down Down Down Down Down Down Return
wait_windows "$base"

# Options > unlock numberlists, by the menu bar's keyboard navigation.
keys alt
keys Right Down
wait_windows $((base + 1))
keys Return
wait_windows "$base"

# Slot 1's field: eight Shift+Tabs from the store-number list; type 7; Save.
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab ctrl+a
xdotool type --delay 15 "7"
keys Tab Tab Tab Tab Tab Tab Tab
save_and_confirm
got="$(changes "$work/step1.smc" "$rom")"
[ "$got" = "1407302:7" ] || fail "after the typed save, changed bytes: '$got'"

# The About window: Alt+A shows it; the window manager closes it (Alt+F4).
keys alt+a
about="$(wait_window "^Quendle store Edit revesion#$revision\$")"
wait_active "$about"
keys alt+F4
wait_gone "^Quendle store Edit revesion#$revision\$"

# Ctrl+Q ends the program.
wait_active "$main"
keys ctrl+q
for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "the program is still running after Ctrl+Q"
wait "$app" || fail "the program ended with status $?"

# Nothing but the two saved stores changed, and the length is the same.
got="$(changes "$work/original.smc" "$rom")"
[ "$got" = "1407248:214 1407302:7" ] || fail "changed bytes in all: '$got'"
[ "$(stat -c %s "$rom")" = "$(stat -c %s "$work/original.smc")" ] || fail "the length changed"
# Started with a file, as a desktop's "Open with" does (Exec=QuendleStoreEdit %f): the
# path message, then the image open; the window's class is the desktop entry's.
cd "$work/my roms"
QT_XCB_NO_XI2=1 QT_QPA_PLATFORMTHEME= QT_QPA_PLATFORM=xcb "$program" "rom a.smc" >"$work/app2.log" 2>&1 &
app=$!
pids+=($app)
main="$(wait_window '^Quendle store edit')"
wait_active "$(wait_window '^QuendleStoreEdit$')"
keys Return
wait_gone '^QuendleStoreEdit$'
wait_active "$main"
[ "$(caption "$main")" = "Quendle store edit Rom is possessed, Boo!" ] ||
    fail "caption after opening the file argument: $(caption "$main")"
class="$(xprop -id "$main" WM_CLASS)"
wmclass="$(sed -n 's/^StartupWMClass=//p' "$here/../../data/org.quendlestoreedit.QuendleStoreEdit.desktop")"
grep -qF "\"$wmclass\"" <<<"$class" || fail "window class $class, desktop entry says $wmclass"
keys ctrl+q
for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
wait "$app" || fail "the program ended with status $?"
[ "$(changes "$work/original.smc" "$rom")" = "1407248:214 1407302:7" ] || fail "opening wrote"

# An image without a copier header (most dumps today), dropped on the window from a
# drag source as a file manager drops it, with one of Qt's own options given: its
# table and its marker lie 512 bytes earlier, and the same road saves store 12's
# slot 3 there. Before it, drops that carry other data than the drag's moves did are
# refused: two files, a web address, a text, and no data for a file replaced since
# the moves saw it. The window still shows nothing, so the Save that follows writes
# only into the file dropped last.
plain="$work/my roms/plain.sfc"
"$makeimage" --possessed --no-header "$plain"
cp "$plain" "$work/plain-original.sfc"
other="$work/my roms/other.sfc"
QT_XCB_NO_XI2=1 QT_QPA_PLATFORMTHEME= QT_QPA_PLATFORM=xcb "$program" -style Fusion >"$work/app3.log" 2>&1 &
app=$!
pids+=($app)
main="$(wait_window '^Quendle store edit$')"
wait_active "$main"

# drag_onto_main AT-DROP [replace]: drags $plain from a drag source onto the window,
# which hands over AT-DROP's data (see dragsource.cpp) when the button goes up, and
# waits until the drag source says how the drag ended; with "replace", $other is
# first renamed over $plain, after the last move. The drag source runs on, to answer
# the window's requests for the data, until end_drag_source.
drag_onto_main() {
    QT_XCB_NO_XI2=1 QT_QPA_PLATFORMTHEME= QT_QPA_PLATFORM=xcb "$dragsource" "$plain" "$1" "$other" \
        >"$work/drag.log" 2>&1 &
    local source=$!
    pids+=($source)
    local source_window
    source_window="$(wait_window '^drag source$')"
    eval "$(xdotool getwindowgeometry --shell "$source_window" | sed 's/^/SOURCE_/')"
    eval "$(xdotool getwindowgeometry --shell "$main" | sed 's/^/MAIN_/')"
    xdotool mousemove --sync $((SOURCE_X + SOURCE_WIDTH / 2)) $((SOURCE_Y + SOURCE_HEIGHT / 2))
    xdotool mousedown 1
    # Moved in steps, as a hand moves, so that both programs see the drag cross over.
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove --sync \
            $((SOURCE_X + SOURCE_WIDTH / 2 + (MAIN_X + MAIN_WIDTH / 2 - SOURCE_X - SOURCE_WIDTH / 2) * step / 10)) \
            $((SOURCE_Y + SOURCE_HEIGHT / 2 + (MAIN_Y + MAIN_HEIGHT / 2 - SOURCE_Y - SOURCE_HEIGHT / 2) * step / 10))
        sleep 0.05
    done
    # A last move over the window, and a moment, before the button goes up: the drop
    # comes where the window last said it takes the drag.
    sleep 0.3
    xdotool mousemove_relative --sync 3 3
    sleep 0.3
    kill -USR1 "$source"
    [ "${2:-}" != replace ] || mv "$other" "$plain"
    xdotool mouseup 1
    for _ in $(seq 200); do grep -qxE 'dropped|refused' "$work/drag.log" && break; sleep 0.05; done
    drag_source=$source
}
end_drag_source() { kill "$drag_source" 2>/dev/null || true; wait "$drag_source" 2>/dev/null || true; }

for refused in two remote text "nothing replace"; do
    cp "$plain" "$other"
    drag_onto_main $refused
    # The drag source's word does not tell: over X it reports the last move's answer.
    sleep 0.5
    [ "$(windows_of_program)" -eq 1 ] || fail "a drop of '$refused' opened a window"
    end_drag_source
done
cp "$plain" "$work/plain-original.sfc" # the file replaced above: the same bytes, another inode
drag_onto_main same
message="$(wait_window '^QuendleStoreEdit$')"
wait_active "$message"
keys Return
wait_gone '^QuendleStoreEdit$'
grep -qx dropped "$work/drag.log" || fail "the drag source says: $(cat "$work/drag.log")"
end_drag_source
wait_active "$main"
[ "$(caption "$main")" = "Quendle store edit Rom is possessed, Boo!" ] ||
    fail "caption after dropping a header-less image: $(caption "$main")"
save_next_item_of_store_12_slot_3
keys ctrl+q
for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
wait "$app" || fail "the program ended with status $?"
got="$(changes "$work/plain-original.sfc" "$plain")"
[ "$got" = "$((1407248 - 512)):214" ] || fail "after the header-less save, changed bytes: '$got'"

echo "e2e: 1 passed, 0 failed"
