// The web page's core, compiled to WebAssembly, under node: its patches are the
// command's byte for byte, for both layouts; the command's patches apply in it; a
// BPS patch with a flipped byte is refused and changes nothing; a bad text is
// refused in the command's words.
//
// usage: node core.test.js CORE_JS QUENDLE_STORES MAKEIMAGE
"use strict";
const assert = require("assert");
const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const [coreJs, quendleStores, makeimage] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "quendle-web-"));
let passed = 0;

function run(program, args) {
    return childProcess.spawnSync(program, args, {encoding: "buffer"});
}

require(path.resolve(coreJs))().then(core => {
    const copyIn = bytes => {
        const pointer = core._qse_alloc(bytes.length);
        core.HEAPU8.set(bytes, pointer);
        return pointer;
    };
    const withText = (text, call) => {
        const size = core.lengthBytesUTF8(text) + 1;
        const pointer = core._qse_alloc(size);
        core.stringToUTF8(text, pointer, size);
        try {
            return call(pointer);
        } finally {
            core._free(pointer);
        }
    };
    const give = (call, file, name) => {
        const bytes = fs.readFileSync(file);
        return withText(name, n => call(copyIn(bytes), bytes.length, n));
    };
    const message = () => core.UTF8ToString(core._qse_message());
    const exported = format => {
        assert.strictEqual(withText(format, f => core._qse_export(f)), 1, message());
        const pointer = core._qse_output_data();
        return Buffer.from(core.HEAPU8.slice(pointer, pointer + core._qse_output_size()));
    };

    for (const [layout, options] of [["copier header", []], ["no header", ["--no-header"]]]) {
        const clean = path.join(work, "clean-" + options.length + ".smc");
        const hack = path.join(work, "hack-" + options.length + ".smc");
        assert.strictEqual(run(makeimage, [...options, clean]).status, 0);

        // Edits made in the page, the image downloaded, and both patches exported.
        assert.strictEqual(give(core._qse_open, clean, "hack.smc"), 1, message());
        for (const [store, slot, typed] of [[3, 0, "88"], [4, 6, "0x58"], [40, 1, "cookie"], [64, 6, "$FF"]])
            assert.strictEqual(withText(typed, t => core._qse_set_cell(store, slot, t)), 1, message());
        fs.writeFileSync(hack, exported("image"));
        assert.strictEqual(give(core._qse_compare, clean, "clean.smc"), 1, message());
        for (const format of ["ips", "bps"]) {
            const made = exported(format);
            const native = path.join(work, "native." + format);
            const result = run(quendleStores, ["patch", clean, hack, "--format=" + format, "-o", native]);
            assert.strictEqual(result.status, 0, result.stderr.toString());
            assert.ok(made.equals(fs.readFileSync(native)), layout + ": the page's " + format +
                      " patch is not the command's");
            ++passed;
        }

        // The command's patches, applied in the page to the clean image, give the
        // hack's table; a BPS patch with a flipped byte is refused and changes nothing.
        const hackText = run(quendleStores, ["dump", hack]).stdout;
        for (const format of ["ips", "bps"]) {
            assert.strictEqual(give(core._qse_open, clean, "clean.smc"), 1, message());
            assert.strictEqual(give(core._qse_apply, path.join(work, "native." + format), "native." + format),
                               1, message());
            assert.ok(exported("text").equals(hackText), layout + ": the command's " + format +
                      " patch applied in the page");
            ++passed;
        }
        assert.strictEqual(give(core._qse_open, clean, "clean.smc"), 1, message());
        const before = exported("text");
        const flipped = Buffer.from(fs.readFileSync(path.join(work, "native.bps")));
        flipped[flipped.length >> 1] ^= 0x20;
        fs.writeFileSync(path.join(work, "flipped.bps"), flipped);
        assert.strictEqual(give(core._qse_apply, path.join(work, "flipped.bps"), "flipped.bps"), 0);
        assert.ok(message().includes("Nothing was written."), message());
        assert.ok(exported("text").equals(before), layout + ": a refused patch changed the table");
        ++passed;
    }

    // A bad text: the page's refusal says what the command says of the line.
    const bad = path.join(work, "bad.txt");
    fs.writeFileSync(bad, "quendle-stores-table 1\n5 1 2 3 4 5 6 300\n");
    const phrase = "\"300\": expected an item id from 0 to 255 for slot 7 (decimal, 0x58 or $58)";
    assert.strictEqual(give(core._qse_apply, bad, "bad.txt"), 0);
    assert.ok(message().includes("line 2: " + phrase), message());
    const image = path.join(work, "clean-0.smc");
    const command = run(quendleStores, ["load", image, bad]).stderr.toString();
    assert.ok(command.includes(":2: " + phrase), command);
    ++passed;

    fs.rmSync(work, {recursive: true, force: true});
    console.log("web core: " + passed + " passed, 0 failed");
}).catch(error => {
    console.error(error);
    process.exit(1);
});
