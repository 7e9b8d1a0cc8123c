#!/usr/bin/env bash
# End-to-end: QuendleStoreTable in a real X server, by keyboard alone, on an image
# with a copier header and on one without. Stores 3, 4 and 40 are changed (two runs
# of consecutive stores) and saved, and cmp -l must show exactly those bytes; then
# the change of store 40 is undone, saved again, and checked again. A screenshot of
# the window with its marks and a find is left in the folder the test was started
# in (doc/table-window.png is one).
#
# usage: table.sh PROGRAM MAKEIMAGE GRABWINDOW
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "$1")"
makeimage="$(realpath "$2")"
grabwindow="$(realpath "$3")"
# A 1280 x 1024 screen, on which the default window shows every slot.
XVFB_SCREEN=1280x1024x24
source "$here/xsession.sh"

# The 1-based position of slot 1 of a store in the image's table.
table_first_with_header=1407162
slot1() { echo $(($2 + $1 * 7)); }

# type_into_cell KEYS...: types into the current cell, which opens its editor, and
# commits with Enter.
type_into_cell() {
    keys "$@"
    sleep 0.2
    keys Return
}

run_layout() { # run_layout NAME FIRST-POSITION MAKEIMAGE-OPTIONS...
    local name="$1" first="$2"
    shift 2
    local image="$work/$name"
    "$makeimage" "$@" "$image" >/dev/null
    cp "$image" "$work/original"
    QT_XCB_NO_XI2=1 QT_QPA_PLATFORMTHEME= QT_QPA_PLATFORM=xcb "$program" "$image" \
        >"$work/table-$name.log" 2>&1 &
    app=$!
    pids+=($app)
    local main
    main="$(wait_window "^$name - Quendle store table\$")"
    wait_active "$main"
    # Store 3, slot 1 := 88 (typed in hexadecimal), store 4 := 1, store 40 := 10.
    keys ctrl+Home Down Down Down
    type_into_cell 0 x 5 8
    keys Down
    type_into_cell 1
    for _ in $(seq 36); do keys Down; done
    type_into_cell dollar 0 A
    wait_window "^$name\\* - Quendle store table\$" >/dev/null
    if [ "$name" = plain.sfc ]; then
        # The README's picture: the changed cells, and the slots that a find matches.
        keys ctrl+Home Right ctrl+f
        xdotool type --delay 30 ribbon
        sleep 0.5
        "$grabwindow" "$main" "$artifacts/table-window.png"
        keys ctrl+a BackSpace Return
    fi
    keys ctrl+s
    wait_window "^$name - Quendle store table\$" >/dev/null
    local got expected
    got="$(changes "$work/original" "$image")"
    expected="$(slot1 3 "$first"):88 $(slot1 4 "$first"):1 $(slot1 40 "$first"):10"
    [ "$got" = "$expected" ] || fail "$name: after the Save, changed bytes '$got', not '$expected'"
    echo "$name, cmp -l after the Save:"
    cmp -l "$work/original" "$image" | sed 's/^/  /' || true
    # Undo store 40's change, and save again.
    keys ctrl+z
    wait_window "^$name\\* - Quendle store table\$" >/dev/null
    keys ctrl+s
    wait_window "^$name - Quendle store table\$" >/dev/null
    got="$(changes "$work/original" "$image")"
    expected="$(slot1 3 "$first"):88 $(slot1 4 "$first"):1"
    [ "$got" = "$expected" ] || fail "$name: after the undo's Save, changed bytes '$got', not '$expected'"
    echo "$name, cmp -l after the undo and the second Save:"
    cmp -l "$work/original" "$image" | sed 's/^/  /' || true
    keys ctrl+q
    for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
    wait "$app" || fail "$name: the program ended with status $?"
}

# run_path TITLE-REGEX PATH FILE: opens PATH as given on the command line, sets store
# 0's slot 1 to 7 and saves; FILE, the file the kernel opens for PATH, must hold it.
run_path() {
    local title="$1" path="$2" file="$3"
    cp "$file" "$work/original"
    QT_XCB_NO_XI2=1 QT_QPA_PLATFORMTHEME= QT_QPA_PLATFORM=xcb "$program" "$path" \
        >"$work/table-path.log" 2>&1 &
    app=$!
    pids+=($app)
    local main
    main="$(wait_window "^$title - Quendle store table\$")"
    wait_active "$main"
    keys ctrl+Home
    type_into_cell 7
    wait_window "^$title\\* - Quendle store table\$" >/dev/null
    keys ctrl+s
    wait_window "^$title - Quendle store table\$" >/dev/null
    local got expected
    got="$(changes "$work/original" "$file")"
    expected="$(slot1 0 "$table_first_with_header"):7"
    [ "$got" = "$expected" ] || fail "$path: after the Save, changed bytes '$got', not '$expected'"
    keys ctrl+q
    for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
    wait "$app" || fail "$path: the program ended with status $?"
}

run_layout rom.smc "$table_first_with_header"
run_layout plain.sfc $((table_first_with_header - 512)) --no-header

# A ".." after a symbolic link is the kernel's to follow: dir/link/../img.smc is
# other/img.smc, not dir/img.smc.
mkdir -p "$work/tree/dir" "$work/tree/other/deep"
ln -s ../other/deep "$work/tree/dir/link"
"$makeimage" "$work/tree/other/img.smc" >/dev/null
cp "$work/tree/other/img.smc" "$work/tree/dir/img.smc"
cp "$work/tree/dir/img.smc" "$work/decoy"
(cd "$work/tree" && run_path 'img\.smc' dir/link/../img.smc "$work/tree/other/img.smc")
cmp -s "$work/decoy" "$work/tree/dir/img.smc" || fail "dir/img.smc, which the path does not name, changed"
echo "a '..' after a link: saved into the file the kernel opens"

# A name that is no UTF-8 keeps its bytes, and is shown escaped.
odd="$work/x"$'\xff'".smc"
"$makeimage" "$odd" >/dev/null
run_path 'x\\xFF\.smc' "$odd" "$odd"
[ ! -e "$work/x"$'\xef\xbf\xbd'".smc" ] || fail "the name was folded into another one"
echo "a name that is no UTF-8: saved into it"

echo "table e2e: 1 passed, 0 failed"
