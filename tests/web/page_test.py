#!/usr/bin/python3
"""The web page in a real browser (Debian's headless Chromium, driven by selenium):
from file:// and from a local host, for an image with a copier header and one
without. The table shown is the command's dump; edits in every form are made by
keyboard; the downloaded image differs from the original exactly at the edited
slots; exported patches load natively to the same bytes; Save writes in place
through a file system handle (the origin's private file system standing in for the
picker) and refuses, writing nothing, when the file changed; no request leaves the
page; and the grid has the roles, names and keyboard of the WAI-ARIA grid pattern.

usage: page_test.py PAGE QUENDLE_STORES MAKEIMAGE
"""

import base64
import functools
import http.server
import json
import os
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import traceback

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

PAGE, QUENDLE_STORES, MAKEIMAGE = sys.argv[1:4]
WORK = tempfile.mkdtemp(prefix="quendle-page-")
DOWNLOADS = os.path.join(WORK, "downloads")
os.makedirs(DOWNLOADS)
TABLE_FIRST_WITH_HEADER = 0x1578B9  # 0-based
LAYOUTS = [("rom.smc", [], TABLE_FIRST_WITH_HEADER),
           ("plain.sfc", ["--no-header"], TABLE_FIRST_WITH_HEADER - 512)]
passed = failed = 0


def browser():
    options = Options()
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                     "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + tempfile.mkdtemp(dir=WORK)]:
        options.add_argument(argument)
    options.binary_location = "/usr/bin/chromium"
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": DOWNLOADS})
    return driver


def load(driver, url):
    driver.get(url)
    for _ in range(200):
        if driver.execute_script("return !!(window.quendle && window.quendle.ready)"):
            return
        time.sleep(0.05)
    raise AssertionError("the page's core did not start")


def make_image(name, options):
    path = os.path.join(WORK, name)
    subprocess.run([MAKEIMAGE, *options, path], check=True, stdout=subprocess.DEVNULL)
    return path


def dumped_ids(image):
    out = subprocess.run([QUENDLE_STORES, "dump", image], check=True,
                         capture_output=True, text=True).stdout
    ids = []
    for line in out.splitlines():
        words = line.split("#")[0].split()
        if len(words) == 8:
            ids.append([int(w) for w in words[1:]])
    return ids


def shown_ids(driver):
    return driver.execute_script(
        "return window.quendle.view().rows.map(r => r.cells.map(c => c.id));")


def open_image(driver, path):
    driver.find_element("id", "openFile").send_keys(path)
    wait_for(driver, lambda: driver.execute_script("return window.quendle.view().open"))


def wait_for(driver, condition, what="a condition"):
    for _ in range(200):
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what + "; the page says: " +
                         driver.find_element("id", "message").text)


def cell(driver, store, slot):
    """The cell of store and slot, a slot as the page numbers it (1 to 7)."""
    return driver.find_element("css selector", f'td[data-store="{store}"][data-slot="{slot - 1}"]')


def keys(driver, *sequence):
    actions = ActionChains(driver)
    for key in sequence:
        if isinstance(key, tuple):  # (modifier, key)
            actions.key_down(key[0]).send_keys(key[1]).key_up(key[0])
        else:
            actions.send_keys(key)
    actions.perform()


def go_to(driver, store, slot):
    # From the first cell, by keyboard alone.
    driver.execute_script("document.querySelector('td[tabindex=\"0\"]').focus()")
    keys(driver, (Keys.CONTROL, Keys.HOME))
    keys(driver, *([Keys.ARROW_DOWN] * store), *([Keys.ARROW_RIGHT] * (slot - 1)))


def edit_by_keyboard(driver):
    """Edits in every form: typing an id, F2 and a hexadecimal id, Enter and a part
    of a name, a dollar id; Delete of a block selected with Shift; an undo; a paste of
    a store line and a copy. Gives the table expected."""
    go_to(driver, 3, 1)
    keys(driver, "88", Keys.ENTER)                  # typing opens the field
    keys(driver, Keys.ARROW_DOWN, Keys.ARROW_RIGHT)
    keys(driver, Keys.F2, (Keys.CONTROL, "a"), "0x58", Keys.ENTER)
    go_to(driver, 40, 2)
    keys(driver, Keys.ENTER, (Keys.CONTROL, "a"), "cookie", Keys.ENTER)
    go_to(driver, 64, 7)
    keys(driver, "$FF", Keys.ENTER)
    go_to(driver, 10, 1)                            # Delete of a 2 x 2 block
    keys(driver, (Keys.SHIFT, Keys.ARROW_DOWN), (Keys.SHIFT, Keys.ARROW_RIGHT), Keys.DELETE)
    go_to(driver, 20, 3)                            # set, then undone
    keys(driver, "7", Keys.ENTER, (Keys.CONTROL, "z"))
    go_to(driver, 30, 4)                            # a paste of a store line sets store 5
    paste(driver, "5 1 2 3 4 5 6 7\n")
    go_to(driver, 5, 1)
    copied = copy(driver, (Keys.SHIFT, Keys.END))
    assert copied == "1\t2\t3\t4\t5\t6\t7\n", repr(copied)


def paste(driver, text):
    # The clipboard's paste event, as Ctrl+V gives it, with a text of the test's own.
    driver.execute_script("""
        const data = new DataTransfer();
        data.setData('text/plain', arguments[0]);
        document.activeElement.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));
    """, text)


def copy(driver, *selecting):
    keys(driver, *selecting)
    return driver.execute_script("""
        const data = new DataTransfer();
        document.activeElement.dispatchEvent(new ClipboardEvent('copy', {clipboardData: data, bubbles: true}));
        return data.getData('text/plain');
    """)


def expected_after_edits(original):
    ids = [row[:] for row in original]
    ids[3][0] = 88
    ids[4][1] = 88
    ids[40][1] = 88
    ids[64][6] = 255
    ids[10][0] = ids[10][1] = ids[11][0] = ids[11][1] = 0
    ids[5] = [1, 2, 3, 4, 5, 6, 7]
    return ids


def changed_offsets(before, after):
    with open(before, "rb") as a, open(after, "rb") as b:
        x, y = a.read(), b.read()
    assert len(x) == len(y), "the download's length changed"
    return [i for i in range(len(x)) if x[i] != y[i]]


def offsets_of(original, expected, first):
    return [first + s * 7 + k for s in range(65) for k in range(7)
            if original[s][k] != expected[s][k]]


def downloaded(name):
    path = os.path.join(DOWNLOADS, name)
    for _ in range(200):
        if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
            return path
        time.sleep(0.05)
    raise AssertionError("no download named " + name + ": " + str(os.listdir(DOWNLOADS)))


def clear_downloads():
    for name in os.listdir(DOWNLOADS):
        os.remove(os.path.join(DOWNLOADS, name))


def test_table_edits_and_download(driver):
    """From file://: the table is the dump; keyboard edits; the download differs from
    the original at the edited slots alone; exported patches load natively."""
    for name, options, first in LAYOUTS:
        load(driver, "file://" + PAGE)
        image = make_image(name, options)
        original = dumped_ids(image)
        open_image(driver, image)
        assert shown_ids(driver) == original, name + ": the table shown is not the dump"
        edit_by_keyboard(driver)
        expected = expected_after_edits(original)
        shown = shown_ids(driver)
        assert shown == expected, name + ": the edits: " + str(
            [(s, shown[s], expected[s]) for s in range(65) if shown[s] != expected[s]])
        clear_downloads()
        driver.find_element("id", "download").click()
        hack = downloaded(name)
        assert changed_offsets(image, hack) == offsets_of(original, expected, first), \
            name + ": the download differs elsewhere than at the edited slots"
        assert dumped_ids(hack) == expected
        # Compared with the clean image, both patches exported load natively.
        driver.find_element("id", "compareFile").send_keys(image)
        wait_for(driver, lambda: driver.execute_script("return !!window.quendle.view().clean"))
        stem = name.rsplit(".", 1)[0]
        for fmt in ("ips", "bps"):
            driver.execute_script(f"document.getElementById('exportFormat').value = '{fmt}'")
            driver.find_element("id", "export").click()
            made = downloaded(stem + "." + fmt)
            target = os.path.join(WORK, "target-" + name)
            shutil.copy(image, target)
            subprocess.run([QUENDLE_STORES, "load", target, made], check=True,
                           capture_output=True)
            with open(target, "rb") as a, open(hack, "rb") as b:
                assert a.read() == b.read(), name + ": the " + fmt + " patch loaded natively"


def serve(folder):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=folder)
    server = socketserver.TCPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def opfs_write(driver, name, data):
    driver.execute_async_script("""
        const [name, text, done] = arguments;
        (async () => {
            const bytes = Uint8Array.from(atob(text), c => c.charCodeAt(0));
            const root = await navigator.storage.getDirectory();
            const handle = await root.getFileHandle(name, {create: true});
            const writable = await handle.createWritable();
            await writable.write(bytes);
            await writable.close();
            done();
        })();
    """, name, base64.b64encode(data).decode())


def opfs_read(driver, name):
    text = driver.execute_async_script("""
        const [name, done] = arguments;
        (async () => {
            const root = await navigator.storage.getDirectory();
            const file = await (await root.getFileHandle(name)).getFile();
            const bytes = new Uint8Array(await file.arrayBuffer());
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            done(btoa(text));
        })();
    """, name)
    return base64.b64decode(text)


def test_save_in_place(driver):
    """Save writes the changed stores into the file through its handle, and refuses,
    writing nothing, when another program changed the file's table."""
    server = serve(os.path.dirname(PAGE))
    try:
        for name, options, first in LAYOUTS:
            load(driver, f"http://127.0.0.1:{server.server_address[1]}/{os.path.basename(PAGE)}")
            image = make_image("opfs-" + name, options)
            with open(image, "rb") as file:
                original_bytes = file.read()
            original = dumped_ids(image)
            opfs_write(driver, name, original_bytes)
            driver.execute_async_script("""
                const [name, done] = arguments;
                navigator.storage.getDirectory().then(root => root.getFileHandle(name))
                    .then(handle => window.quendle.openHandle(handle)).then(done);
            """, name)
            assert driver.find_element("id", "save").is_enabled() is False
            go_to(driver, 3, 1)
            keys(driver, "88", Keys.ENTER)
            go_to(driver, 33, 7)
            keys(driver, "1", Keys.ENTER)
            keys(driver, (Keys.CONTROL, "s"))
            wait_for(driver, lambda: "Saved" in driver.find_element("id", "message").text, "the save")
            saved = opfs_read(driver, name)
            expected = [row[:] for row in original]
            expected[3][0], expected[33][6] = 88, 1
            diff = [i for i in range(len(saved)) if saved[i] != original_bytes[i]]
            assert diff == offsets_of(original, expected, first), name + ": the save in place"
            # Another program changes store 20: the next save refuses and writes nothing.
            theirs = bytearray(saved)
            theirs[first + 20 * 7] ^= 1
            opfs_write(driver, name, bytes(theirs))
            go_to(driver, 50, 1)
            keys(driver, "2", Keys.ENTER, (Keys.CONTROL, "s"))
            wait_for(driver, lambda: "Nothing was written" in driver.find_element("id", "message").text,
                     "the refusal")
            message = driver.find_element("id", "message").text
            assert "Store 20" in message and "not as it was read" in message, message
            assert opfs_read(driver, name) == bytes(theirs), name + ": a refused save wrote"
            # Reload keeping my edits takes their change and keeps store 50's edit.
            driver.find_element("id", "reloadKeeping").click()
            wait_for(driver, lambda: "keeping your edits" in driver.find_element("id", "message").text)
            keys(driver, (Keys.CONTROL, "s"))
            wait_for(driver, lambda: "Saved 1 store" in driver.find_element("id", "message").text)
            final = opfs_read(driver, name)
            assert final[first + 20 * 7] == theirs[first + 20 * 7] and final[first + 50 * 7] == 2
    finally:
        server.shutdown()
        server.server_close()


def test_no_request_leaves_the_page(driver):
    """After the page itself, no request: not on load, not when an image is opened,
    edited, exported and downloaded."""
    driver.get_log("performance")
    load(driver, "file://" + PAGE)
    image = make_image("quiet.smc", [])
    open_image(driver, image)
    go_to(driver, 1, 1)
    keys(driver, "5", Keys.ENTER)
    clear_downloads()
    driver.find_element("id", "download").click()
    downloaded("quiet.smc")
    requests = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            requests.append(message["params"]["request"]["url"][:80])
    others = [url for url in requests if not url.startswith("file://") and not url.startswith("blob:")]
    assert len([url for url in requests if url.startswith("file://")]) == 1, requests
    assert not others, others
    csp = driver.execute_script(
        "return document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
    assert "connect-src 'none'" in csp and "default-src 'none'" in csp, csp
    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    assert not errors, errors


def test_the_grid_is_accessible(driver):
    """The WAI-ARIA grid: roles, names, one tab stop that moves with the arrows, and
    every control reachable by keyboard."""
    load(driver, "file://" + PAGE)
    open_image(driver, make_image("a11y.smc", []))
    counts = driver.execute_script("""
        const grid = document.getElementById('grid');
        return {
            grid: grid.getAttribute('role'), label: grid.getAttribute('aria-label'),
            rows: grid.querySelectorAll('[role=row]').length,
            cells: grid.querySelectorAll('[role=gridcell]').length,
            rowHeaders: grid.querySelectorAll('[role=rowheader]').length,
            columnHeaders: grid.querySelectorAll('[role=columnheader]').length,
            tabStops: grid.querySelectorAll('[tabindex="0"]').length,
            unnamed: [...grid.querySelectorAll('[role=gridcell]')].filter(c => !c.getAttribute('aria-label')).length,
        };
    """)
    assert counts == {"grid": "grid", "label": "Store table", "rows": 66, "cells": 455,
                      "rowHeaders": 65, "columnHeaders": 8, "tabStops": 1, "unnamed": 0}, counts
    # An image opened, its first cell is the current one.
    first = driver.execute_script("return document.querySelector('td[tabindex=\"0\"]').getAttribute('aria-label')")
    assert first.startswith("store 0 Onett Drugstore 1, slot 1: "), first
    assert driver.find_element("id", "cell").text.startswith("Store 0, slot 1: ")
    go_to(driver, 2, 2)
    label = driver.switch_to.active_element.get_attribute("aria-label")
    assert label.startswith("store 2 Gelato Stand, slot 2: "), label
    assert driver.switch_to.active_element.get_attribute("tabindex") == "0"
    keys(driver, "1", Keys.ENTER)
    label = driver.switch_to.active_element.get_attribute("aria-label")
    assert "changed, was" in label, label
    assert "was" in driver.find_element("id", "cell").text
    # Every control of the page takes the keyboard's focus.
    controls = driver.execute_script("""
        return [...document.querySelectorAll('button, select, input:not([type=file])')]
            .filter(c => c.tabIndex < 0).map(c => c.id);
    """)
    assert not controls, controls
    keys(driver, (Keys.CONTROL, "f"))
    assert driver.switch_to.active_element.get_attribute("id") == "find"
    keys(driver, "ribbon", Keys.ENTER)
    assert driver.switch_to.active_element.get_attribute("id") == "find"
    current = driver.execute_script("return document.querySelector('td[tabindex=\"0\"]').getAttribute('aria-label')")
    assert "matches the find" in current, current


def test_a_file_past_any_image_is_refused(driver):
    """A file larger than any ROM image is refused in the command's words, from its
    first bytes alone (the core's memory stays far below the file's size), and the
    image shown stays; so is a text or patch past its bound."""
    load(driver, "file://" + PAGE)
    open_image(driver, make_image("kept.smc", []))
    before = shown_ids(driver)
    huge = os.path.join(WORK, "huge.smc")
    with open(huge, "wb") as file:
        file.truncate(1 << 30)  # sparse: 1 GiB
    driver.find_element("id", "openFile").send_keys(huge)
    wait_for(driver, lambda: "more than 64 MiB" in driver.find_element("id", "message").text,
             "the refusal")
    assert "larger than any ROM image" in driver.find_element("id", "message").text
    memory = driver.execute_script("return window.quendle.memory()")
    assert memory < 256 << 20, memory
    assert driver.execute_script("return window.quendle.view().name") == "kept.smc"
    assert shown_ids(driver) == before
    text = os.path.join(WORK, "huge.txt")
    with open(text, "wb") as file:
        file.write(b"quendle-stores-table 1\n" + b"# a comment, again and again\n" * 600000)
    driver.find_element("id", "applyFile").send_keys(text)
    wait_for(driver, lambda: "too large to be a store table text" in
             driver.find_element("id", "message").text, "the text's refusal")
    assert shown_ids(driver) == before


def main():
    global passed, failed
    only = os.environ.get("QSE_PAGE_TEST")
    driver = browser()
    try:
        for test in [test_table_edits_and_download, test_save_in_place,
                     test_no_request_leaves_the_page, test_the_grid_is_accessible,
                     test_a_file_past_any_image_is_refused]:
            if only and only != test.__name__:
                continue
            try:
                test(driver)
                passed += 1
                print("PASS", test.__name__)
            except Exception:
                failed += 1
                print("FAIL", test.__name__)
                traceback.print_exc()
                driver.save_screenshot(os.path.join(os.getcwd(), "page-failure-" + test.__name__ + ".png"))
    finally:
        driver.quit()
        shutil.rmtree(WORK, ignore_errors=True)
    print(f"web page: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
