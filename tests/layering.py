#!/usr/bin/env python3
"""The house's layering, checked: every include names its header by its folder from
the source root ("store/TableWrite.h"), and runs from a folder down to a lower layer
of the table below (or within its folder), never up or across.

usage: tests/layering.py [SOURCE_ROOT]

Prints each include that breaks the rule, and exits 1 when there is one.
"""

import re
import sys
from pathlib import Path

# Each folder's layer, lowest first. A folder includes its own headers and those of
# lower layers alone.
LAYERS = {
    # The core: the standard library, POSIX and zlib.
    "store": 0,        # where the table lies; the file layer; the one failure type
    "catalog": 1,      # the item and store names
    "quoting": 1,      # texts quoted for a window or a terminal
    "patch": 1,        # IPS and BPS
    "tools": 1,        # the test and demo images
    "text": 2,         # the table as text, CSV and assembler
    "messages": 2,     # a failure in words
    "operands": 3,     # operands read once and told; outputs; applying to an image
    "cli": 4,          # quendle-stores
    "table/session": 4,  # the table window's document and its files
    "editor/session": 4,  # the editor's reads and Save
    "web/core": 5,     # the web page's core
    # The Qt side.
    "common": 4,       # what the windows share
    "about": 5,        # the About window
    "editor": 6,       # the editor window
    "table": 6,        # the table window
    # Above them all.
    "bench": 9,
    "tests": 8,
}

# Headers made from templates in the build's folder.
GENERATED = {"common/ProgramInfo.h", "cli/Version.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The folder of LAYERS that path lies in (the deepest one)."""
    parts = Path(path).parts
    for depth in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:depth])
        if folder in LAYERS:
            return folder
    return None


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    files = sorted(
        str(path.relative_to(root))
        for folder in sorted({name.split("/")[0] for name in LAYERS})
        for pattern in ("*.cpp", "*.h", "*.h.in")
        for path in (root / folder).rglob(pattern))
    faults = []
    for name in files:
        source = folder_of(name)
        if source is None:
            faults.append(f"{name}: lies in no folder of the layering")
            continue
        text = (root / name).read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            header = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            if header.endswith(".moc"):
                continue  # made by Qt's moc for a test of its own file
            if "/" not in header:
                faults.append(f"{name}:{line}: \"{header}\" names no folder")
                continue
            if header not in GENERATED and not (root / header).is_file():
                faults.append(f"{name}:{line}: \"{header}\" is no header of the source root")
                continue
            target = folder_of(header)
            if target == source:
                continue
            if target is None or LAYERS[target] >= LAYERS[source]:
                faults.append(f"{name}:{line}: {source}/ (layer {LAYERS[source]}) includes "
                              f"\"{header}\" of {target}/ (layer {LAYERS.get(target)})")
    for fault in faults:
        print(fault)
    print(f"{len(files)} files, {len(faults)} faults in their includes")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
