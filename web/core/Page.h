#pragma once
// The web page's core: the table window's document (table/session) and every rule
// the page follows, for a page whose JavaScript only shows what view() says and
// hands each user action to one of these calls. It holds the image's bytes (a file
// given to the page, never sent anywhere), the clean image's to compare with, and
// what the last action did or why it did nothing (message()).
//
// Every call that takes bytes takes them as Bytes, which adopts a buffer the page
// allocated in the module's memory once, so that an image is held once.

#include "table/session/EditHistory.h"
#include "table/session/Exports.h"
#include "table/session/Find.h"
#include "table/session/TableDocument.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace store {
class FileError;
}

namespace web {

// Bytes in a buffer from malloc, owned: freed with it.
class Bytes {
public:
    Bytes() = default;
    Bytes(std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    static Bytes copyOf(std::span<const std::uint8_t> bytes);
    static Bytes copyOf(std::string_view bytes);
    std::span<const std::uint8_t> span() const { return {data_.get(), size_}; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }
    std::uint8_t* data() { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    struct Free {
        void operator()(std::uint8_t* data) const { std::free(data); }
    };
    std::unique_ptr<std::uint8_t, Free> data_;
    std::size_t size_ = 0;
};

// What the page hands the browser to save: bytes, a name to give them, their type.
struct Output {
    std::string bytes;
    std::string name;
    std::string type;
};

class Page {
public:
    // An image given to the page: its table shown, a history of its own.
    bool open(Bytes bytes, std::string name);
    // A clean image to compare with, and to make patches from.
    bool compare(Bytes bytes, std::string name);
    // The image read again (the file's bytes now), the edits kept over it: the
    // document's merge, one step of the history.
    bool reloadKeepingEdits(Bytes bytes);

    // A cell's field committed: what typed names (Items.h), or why nothing.
    bool setCell(int store, int slot, std::string_view typed);
    // Delete: the cells of stores top to bottom (0 to 64) and slots left to right (0
    // to 6) set to item 0.
    bool clearCells(int top, int bottom, int left, int right);
    // Copy: what the clipboard is given for those cells.
    std::string copy(int top, int bottom, int left, int right) const;
    // Paste at the cell of store and slot (Clipboard.h), every store shown.
    bool paste(std::string_view text, int store, int slot);
    bool undo();
    bool redo();
    bool revertStore(int store);
    bool revertAll();

    // Find: by the one rule of find; every cell is told whether it matches.
    void find(std::string_view query, bool storesNamed);
    // The next (previous) changed cell, or match, after the cell of store and slot:
    // {"store":S,"slot":K}, or {} when there is none; the message says which.
    std::string next(bool change, bool backwards, int store, int slot);

    // A text or a patch applied to the table shown, as load would apply it.
    bool apply(Bytes bytes, std::string name);
    // An export, into output(): "text", "csv", "asm", "asm-against" (the stores that
    // differ from the clean image), "ips", "bps" (from the clean image), or "image"
    // (the image with the table shown, to download).
    bool exportAs(std::string_view format);
    const Output& output() const { return output_; }

    // Save in place: fileNow, the file's bytes now, must still have the size and
    // the table's bytes that were read; then output() holds the runs to write
    // ({"runs":[{"offset":N,"bytes":[...]}]}), and saved() follows once they are.
    bool prepareSave(Bytes fileNow);
    void saved();
    // The write of the runs failed (why): the file is as it was, the edits unsaved.
    void saveFailed(std::string_view why);
    // A call failed for what no rule foresees (memory ran out): said, nothing done.
    void fault(std::string_view what);

    const std::string& message() const { return message_; }
    bool failed() const { return failed_; }
    // Everything the page shows, as JSON: the image's name, layout and CRC-32s, the
    // status, the undo and redo steps, and the rows with their cells.
    std::string view() const;
    // The 256 items as the cell field lists them.
    static std::string items();
    // The most bytes of a file worth handing to the page: of an image (open, compare,
    // reload), or of a text or a patch (apply). A larger file's first bytes are
    // enough for its refusal.
    static std::size_t mostBytesRead(bool image);

private:
    bool refuse(const std::string& sentence);
    bool refuse(const store::FileError& error);
    bool done(std::string sentence);
    bool change(const tablesession::Edit& edit, std::string name, const std::string& said);
    void refind();
    std::string stem() const;

    tablesession::TableDocument document_;
    tablesession::EditHistory history_;
    Bytes image_;
    Bytes clean_;
    store::Layout cleanLayout_ = store::Layout::OtherSize;
    std::string name_, cleanName_;
    std::string query_;
    bool storesNamed_ = false;
    tablesession::Found found_;
    std::string message_;
    bool failed_ = false;
    Output output_;
};

} // namespace web
