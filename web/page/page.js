"use strict";
// The page's view of the store table: it shows what the core's view says and hands
// every action of the user to the core, which holds every rule: what a typed text
// names, what a paste sets, what a file is, what a save may write. What is here is
// the grid's keyboard (the WAI-ARIA grid pattern), the browser's files and the
// clipboard.
(() => {
    const SLOTS = 7;
    const STORES = 65;
    const PAGE_ROWS = 10;
    let core = null; // the WebAssembly core
    let view = {open: false};
    let handle = null; // the image's file system handle, where the browser gives one
    // Stores count from 0 to 64 and slots from 0 to 6, as the core counts them; a
    // slot is numbered 1 to 7 where a person reads it.
    let current = {store: 0, slot: 0};
    let anchor = {store: 0, slot: 0};
    let editing = null; // the field of the cell being edited
    const cells = []; // cells[store][slot]
    const slotNumber = slot => slot + 1;
    // The grid's columns, as ARIA counts them from 1: the store's, then the slots'.
    const columnOf = slot => slot + 2;
    const headers = []; // the rows' headers

    const $ = id => document.getElementById(id);

    // The one way bytes go into the core: one allocation, then one copy; the heap's
    // view is taken after the allocation, which may have grown the memory. No room
    // (0): the core has said so, and the call handed 0 does nothing.
    function copyIn(bytes) {
        const pointer = core._qse_alloc(bytes.length);
        if (pointer !== 0)
            core.HEAPU8.set(bytes, pointer);
        return pointer;
    }
    function copyInText(text) {
        const bytes = new TextEncoder().encode(text);
        return [copyIn(bytes), bytes.length];
    }
    // A call of the core with a text it reads and does not keep.
    function withText(text, call) {
        const size = core.lengthBytesUTF8(text) + 1;
        const pointer = core._qse_alloc(size);
        if (pointer === 0)
            return 0;
        core.stringToUTF8(text, pointer, size);
        try {
            return call(pointer);
        } finally {
            core._free(pointer);
        }
    }
    function output() {
        const size = core._qse_output_size();
        const pointer = core._qse_output_data();
        return {
            bytes: core.HEAPU8.slice(pointer, pointer + size),
            name: core.UTF8ToString(core._qse_output_name()),
            type: core.UTF8ToString(core._qse_output_type()),
        };
    }

    function build() {
        const head = document.querySelector("#grid thead tr");
        for (let slot = 0; slot < SLOTS; ++slot) {
            const th = document.createElement("th");
            th.setAttribute("role", "columnheader");
            th.setAttribute("aria-colindex", String(columnOf(slot)));
            th.scope = "col";
            th.textContent = "Slot " + slotNumber(slot);
            head.appendChild(th);
        }
        const body = document.querySelector("#grid tbody");
        for (let store = 0; store < STORES; ++store) {
            const row = document.createElement("tr");
            row.setAttribute("role", "row");
            row.setAttribute("aria-rowindex", String(store + 2));
            const th = document.createElement("th");
            th.setAttribute("role", "rowheader");
            th.setAttribute("aria-colindex", "1");
            th.scope = "row";
            row.appendChild(th);
            headers.push(th);
            cells.push([]);
            for (let slot = 0; slot < SLOTS; ++slot) {
                const td = document.createElement("td");
                td.setAttribute("role", "gridcell");
                td.setAttribute("aria-colindex", String(columnOf(slot)));
                td.tabIndex = -1;
                td.dataset.store = String(store);
                td.dataset.slot = String(slot);
                row.appendChild(td);
                cells[store].push(td);
            }
            body.appendChild(row);
        }
        cells[0][0].tabIndex = 0;
        const items = JSON.parse(core.UTF8ToString(core._qse_items()));
        const list = $("items");
        for (const item of items) {
            const option = document.createElement("option");
            option.value = item;
            list.appendChild(option);
        }
    }

    function selection() {
        return {
            top: Math.min(anchor.store, current.store),
            bottom: Math.max(anchor.store, current.store),
            left: Math.min(anchor.slot, current.slot),
            right: Math.max(anchor.slot, current.slot),
        };
    }

    function render() {
        view = JSON.parse(core.UTF8ToString(core._qse_view()));
        const open = view.open;
        for (const id of ["download", "compare", "apply", "exportFormat", "export", "find",
                          "storesNamed", "reloadKeeping"])
            $(id).disabled = !open;
        $("save").disabled = !open || !handle || !view.modified;
        $("reloadKeeping").disabled = !open || !handle;
        $("undo").disabled = !open || !view.undo;
        $("redo").disabled = !open || !view.redo;
        $("undo").textContent = view.undo ? "Undo " + view.undo : "Undo";
        $("redo").textContent = view.redo ? "Redo " + view.redo : "Redo";
        const message = $("message");
        message.textContent = view.message || "";
        message.classList.toggle("failed", !!view.failed);
        if (!open) {
            $("status").textContent = "";
            $("cell").textContent = "";
            return;
        }
        document.title = (view.modified ? "*" : "") + view.name + " - Quendle store table";
        $("image").textContent = view.name + " · " + view.layout + " · CRC-32 " + view.crc +
            (view.crcWithoutHeader ? " (without its copier header: " + view.crcWithoutHeader + ")" : "") +
            (view.clean ? " · compared with " + view.clean : "");
        const selected = selection();
        const idsOnly = $("idsOnly").checked;
        view.rows.forEach((row, store) => {
            const th = headers[store];
            th.textContent = row.store;
            th.title = row.store;
            th.classList.toggle("changed", row.changed);
            th.classList.toggle("conflict", row.conflict);
            th.setAttribute("aria-label", "store " + row.store + (row.conflict ? ", changed, a conflict" : row.changed ? ", changed" : ""));
            row.cells.forEach((cell, slot) => {
                const td = cells[store][slot];
                if (td === editing?.parentElement)
                    return;
                // A long name is cut short, its id kept whole.
                if (idsOnly) {
                    td.textContent = String(cell.id);
                } else {
                    const name = document.createElement("span");
                    name.className = "name";
                    name.textContent = cell.name;
                    const id = document.createElement("span");
                    id.className = "id";
                    id.textContent = " (" + cell.id + ")";
                    td.replaceChildren(name, id);
                }
                td.classList.toggle("changed", !!cell.was);
                td.classList.toggle("conflict", !!cell.conflict);
                td.classList.toggle("differs", !!cell.clean);
                td.classList.toggle("match", !!cell.match);
                td.title = cell.text + (cell.was ? (cell.conflict ? "\nthe file now holds: " : "\nwas: ") + cell.was : "") +
                    (cell.clean ? "\nclean image: " + cell.clean : "");
                const inSelection = store >= selected.top && store <= selected.bottom &&
                    slot >= selected.left && slot <= selected.right;
                td.setAttribute("aria-selected", inSelection ? "true" : "false");
                const states = [];
                if (cell.was)
                    states.push(cell.conflict ? "a conflict, the file now holds " + cell.was : "changed, was " + cell.was);
                if (cell.clean)
                    states.push("clean image: " + cell.clean);
                if (cell.match)
                    states.push("matches the find");
                td.setAttribute("aria-label", "store " + row.store + ", slot " + slotNumber(slot) + ": " + cell.text +
                    (states.length ? "; " + states.join("; ") : ""));
            });
        });
        renderCell();
        $("status").textContent = [view.found, view.changes, view.layout].filter(Boolean).join(" · ");
    }

    function renderCell() {
        if (!view.open)
            return;
        const cell = view.rows[current.store].cells[current.slot];
        $("cell").textContent = "Store " + current.store + ", slot " + slotNumber(current.slot) + ": " + cell.text +
            (cell.was ? (cell.conflict ? "; the file now holds " + cell.was + ", your edit is kept" : ", was " + cell.was) : "") +
            (cell.clean ? "; clean image: " + cell.clean : "");
    }

    function focusCell(store, slot, extend) {
        store = Math.max(0, Math.min(STORES - 1, store));
        slot = Math.max(0, Math.min(SLOTS - 1, slot));
        cells[current.store][current.slot].tabIndex = -1;
        current = {store, slot};
        if (!extend)
            anchor = {store, slot};
        const td = cells[store][slot];
        td.tabIndex = 0;
        td.focus();
        render();
    }

    function download(out) {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([out.bytes], {type: "application/octet-stream"}));
        link.download = out.name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }

    // A file's bytes, as many as the core reads of an image (image) or of a text or a
    // patch: a larger file's first bytes are enough for the core to refuse it.
    async function bytesOf(file, image) {
        const most = core._qse_most_bytes(image ? 1 : 0);
        return new Uint8Array(await file.slice(0, most).arrayBuffer());
    }

    async function openFile(file, fileHandle) {
        const bytes = await bytesOf(file, true);
        const opened = withText(file.name, name => core._qse_open(copyIn(bytes), bytes.length, name));
        if (opened) {
            handle = fileHandle || null;
            focusCell(0, 0, false);
        }
        render();
        window.quendle.shownAt = performance.now(); // for bench/web-startup
        return opened === 1;
    }

    async function openHandle(fileHandle) {
        return openFile(await fileHandle.getFile(), fileHandle);
    }

    async function chooseImage() {
        if (window.showOpenFilePicker) {
            try {
                const [picked] = await window.showOpenFilePicker({
                    types: [{description: "SNES ROM images", accept: {"application/octet-stream": [".smc", ".sfc"]}}],
                });
                await openHandle(picked);
            } catch (error) {
                if (error.name !== "AbortError")
                    say(error.message);
            }
            return;
        }
        $("openFile").click();
    }

    function say(text) {
        const message = $("message");
        message.textContent = text;
        message.classList.add("failed");
    }

    // Save in place: the file as it is now goes to the core, which checks that it
    // is still the one read and gives the runs to write; the browser writes them into
    // a copy of the file that replaces it only once all are written.
    async function save() {
        if (!handle || !view.open)
            return;
        let writable = null;
        try {
            if (handle.queryPermission && (await handle.queryPermission({mode: "readwrite"})) !== "granted" &&
                (await handle.requestPermission({mode: "readwrite"})) !== "granted")
                throw new Error("the browser was not allowed to write the file");
            const now = await bytesOf(await handle.getFile(), true);
            if (!core._qse_prepare_save(copyIn(now), now.length)) {
                render();
                return;
            }
            const plan = JSON.parse(new TextDecoder().decode(output().bytes));
            writable = await handle.createWritable({keepExistingData: true});
            for (const run of plan.runs)
                await writable.write({type: "write", position: run.offset, data: new Uint8Array(run.bytes)});
            await writable.close();
            writable = null;
            core._qse_saved();
        } catch (error) {
            if (writable)
                await writable.abort().catch(() => {});
            withText(error.message || String(error), why => core._qse_save_failed(why));
        }
        render();
    }

    async function reloadKeepingEdits() {
        if (!handle)
            return;
        const now = await bytesOf(await handle.getFile(), true);
        core._qse_reload_keeping_edits(copyIn(now), now.length);
        render();
    }

    function exportAs(format) {
        if (withText(format, f => core._qse_export(f)))
            download(output());
        render();
    }

    function startEdit(initial) {
        if (!view.open || editing)
            return;
        const td = cells[current.store][current.slot];
        const cell = view.rows[current.store].cells[current.slot];
        const field = document.createElement("input");
        field.setAttribute("list", "items");
        field.setAttribute("aria-label", "Item of store " + current.store + ", slot " + slotNumber(current.slot));
        field.value = initial ?? cell.text;
        td.textContent = "";
        td.appendChild(field);
        editing = field;
        field.focus();
        if (initial === undefined)
            field.select();
        field.addEventListener("keydown", event => {
            if (event.key === "Enter") {
                event.preventDefault();
                event.stopPropagation();
                commitEdit(true);
            } else if (event.key === "Escape") {
                event.preventDefault();
                event.stopPropagation();
                endEdit();
            }
        });
        field.addEventListener("blur", () => {
            if (editing === field)
                commitEdit(false);
        });
    }

    function endEdit() {
        const td = editing?.parentElement;
        editing = null;
        render();
        if (td)
            td.focus();
    }

    // Enter commits what the field names, or keeps it open and says why; leaving it
    // commits as well, or says why nothing was.
    function commitEdit(keepOpenOnProblem) {
        const field = editing;
        const committed = withText(field.value, typed => core._qse_set_cell(current.store, current.slot, typed));
        if (!committed && keepOpenOnProblem) {
            const message = $("message");
            message.textContent = core.UTF8ToString(core._qse_message());
            message.classList.add("failed");
            field.focus();
            return;
        }
        endEdit();
    }

    function onGridKey(event) {
        if (editing || !view.open)
            return;
        const ctrl = event.ctrlKey || event.metaKey;
        const extend = event.shiftKey;
        let handled = true;
        switch (event.key) {
        case "ArrowUp":
            focusCell(ctrl ? 0 : current.store - 1, current.slot, extend);
            break;
        case "ArrowDown":
            focusCell(ctrl ? STORES - 1 : current.store + 1, current.slot, extend);
            break;
        case "ArrowLeft":
            focusCell(current.store, ctrl ? 0 : current.slot - 1, extend);
            break;
        case "ArrowRight":
            focusCell(current.store, ctrl ? SLOTS - 1 : current.slot + 1, extend);
            break;
        case "Home":
            focusCell(ctrl ? 0 : current.store, 0, extend);
            break;
        case "End":
            focusCell(ctrl ? STORES - 1 : current.store, SLOTS - 1, extend);
            break;
        case "PageUp":
            focusCell(current.store - PAGE_ROWS, current.slot, extend);
            break;
        case "PageDown":
            focusCell(current.store + PAGE_ROWS, current.slot, extend);
            break;
        case "F2":
        case "Enter":
            startEdit();
            break;
        case "Delete":
        case "Backspace": {
            const s = selection();
            core._qse_clear(s.top, s.bottom, s.left, s.right);
            render();
            break;
        }
        case "Escape":
            focusCell(current.store, current.slot, false);
            break;
        default:
            if (!ctrl && !event.altKey && event.key.length === 1)
                startEdit(event.key);
            else
                handled = false;
        }
        if (handled)
            event.preventDefault();
    }

    function onPageKey(event) {
        const ctrl = event.ctrlKey || event.metaKey;
        const key = event.key.toLowerCase();
        if (ctrl && key === "z" && !editing && document.activeElement !== $("find")) {
            event.preventDefault();
            event.shiftKey ? core._qse_redo() : core._qse_undo();
            render();
        } else if (ctrl && key === "y" && !editing && document.activeElement !== $("find")) {
            event.preventDefault();
            core._qse_redo();
            render();
        } else if (ctrl && key === "f") {
            event.preventDefault();
            $("find").focus();
            $("find").select();
        } else if (ctrl && key === "s") {
            event.preventDefault();
            if (handle)
                save();
            else if (view.open)
                exportAs("image");
        } else if (event.key === "F3" || event.key === "F8") {
            event.preventDefault();
            goNext(event.key === "F8", event.shiftKey);
        }
    }

    function goNext(change, backwards) {
        if (!view.open)
            return;
        const next = JSON.parse(core.UTF8ToString(core._qse_next(change ? 1 : 0, backwards ? 1 : 0, current.store, current.slot)));
        if (next.store !== undefined)
            focusCell(next.store, next.slot, false);
        else
            render();
    }

    function onCopy(event) {
        if (editing || !view.open || !$("grid").contains(document.activeElement))
            return;
        const s = selection();
        event.clipboardData.setData("text/plain", core.UTF8ToString(core._qse_copy(s.top, s.bottom, s.left, s.right)));
        event.preventDefault();
    }

    function onPaste(event) {
        if (editing || !view.open || !$("grid").contains(document.activeElement))
            return;
        event.preventDefault();
        const [pointer, size] = copyInText(event.clipboardData.getData("text/plain"));
        const s = selection();
        core._qse_paste(pointer, size, s.top, s.left);
        render();
    }

    function wire() {
        $("open").addEventListener("click", chooseImage);
        $("openFile").addEventListener("change", async event => {
            if (event.target.files[0])
                await openFile(event.target.files[0], null);
            event.target.value = "";
        });
        $("save").addEventListener("click", save);
        $("download").addEventListener("click", () => exportAs("image"));
        $("reloadKeeping").addEventListener("click", reloadKeepingEdits);
        $("compare").addEventListener("click", () => $("compareFile").click());
        $("compareFile").addEventListener("change", async event => {
            const file = event.target.files[0];
            if (file) {
                const bytes = await bytesOf(file, true);
                withText(file.name, name => core._qse_compare(copyIn(bytes), bytes.length, name));
                render();
            }
            event.target.value = "";
        });
        $("apply").addEventListener("click", () => $("applyFile").click());
        $("applyFile").addEventListener("change", async event => {
            const file = event.target.files[0];
            if (file) {
                const bytes = await bytesOf(file, false);
                withText(file.name, name => core._qse_apply(copyIn(bytes), bytes.length, name));
                render();
            }
            event.target.value = "";
        });
        $("export").addEventListener("click", () => exportAs($("exportFormat").value));
        $("undo").addEventListener("click", () => { core._qse_undo(); render(); });
        $("redo").addEventListener("click", () => { core._qse_redo(); render(); });
        const find = () => {
            withText($("find").value, query => core._qse_find(query, $("storesNamed").checked ? 1 : 0));
            render();
        };
        $("find").addEventListener("input", find);
        $("storesNamed").addEventListener("change", find);
        $("find").addEventListener("keydown", event => {
            if (event.key === "Enter") {
                event.preventDefault();
                goNext(false, event.shiftKey);
                $("find").focus();
            } else if (event.key === "Escape") {
                event.preventDefault();
                cells[current.store][current.slot].focus();
            }
        });
        $("idsOnly").addEventListener("change", render);
        const grid = $("grid");
        grid.addEventListener("keydown", onGridKey);
        grid.addEventListener("click", event => {
            const td = event.target.closest("td");
            if (td && !editing)
                focusCell(Number(td.dataset.store), Number(td.dataset.slot), event.shiftKey);
        });
        grid.addEventListener("dblclick", () => startEdit());
        document.addEventListener("keydown", onPageKey);
        document.addEventListener("copy", onCopy);
        document.addEventListener("paste", onPaste);
        document.addEventListener("dragover", event => {
            event.preventDefault();
            document.body.classList.add("dragging");
        });
        document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
        document.addEventListener("drop", async event => {
            event.preventDefault();
            document.body.classList.remove("dragging");
            const item = event.dataTransfer.items?.[0];
            const fileHandle = item?.getAsFileSystemHandle ? await item.getAsFileSystemHandle() : null;
            const file = event.dataTransfer.files[0];
            if (fileHandle && fileHandle.kind === "file")
                await openHandle(fileHandle);
            else if (file)
                await openFile(file, null);
        });
        window.addEventListener("beforeunload", event => {
            if (view.open && view.modified)
                event.preventDefault();
        });
    }

    // For tests, and for a host page that hands over a file of its own: open a
    // file system handle, read the view, and the core's memory in bytes.
    window.quendle = {
        openHandle,
        view: () => view,
        memory: () => core.HEAPU8.length,
        ready: false,
    };

    QuendleCore().then(module => {
        core = module;
        build();
        wire();
        render();
        window.quendle.ready = true;
    });
})();
