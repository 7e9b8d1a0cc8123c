// The web page's core as its JavaScript calls it: a small C interface over one Page.
// Bytes come in through buffers the page allocates with qse_alloc and hands over
// (the core frees them); texts go out as NUL-ended UTF-8 that stays valid until the
// next call. Nothing here decides anything: Page does.
#include "web/core/Page.h"

#include <emscripten/emscripten.h>
#include <exception>
#include <string>

namespace {

web::Page& page() {
    static web::Page thePage;
    return thePage;
}

std::string& said() {
    static std::string text;
    return text;
}

const char* hand(std::string text) {
    said() = std::move(text);
    return said().c_str();
}

web::Bytes adopted(std::uint8_t* data, std::size_t size) {
    return web::Bytes(data, size);
}

// A call that throws what no rule foresaw (memory run out) says so, and did nothing
// more than it had done.
template <typename Call> int guarded(Call&& call) {
    try {
        return call() ? 1 : 0;
    } catch (const std::exception& error) {
        page().fault(error.what());
        return 0;
    }
}

// A call with bytes the page could not be given room for (qse_alloc said why) does
// nothing.
template <typename Call> int given(std::uint8_t* data, std::size_t size, Call&& call) {
    if (data == nullptr)
        return 0;
    return guarded([&] { return call(adopted(data, size)); });
}

} // namespace

extern "C" {

// Room for size bytes, or nothing (0 to the page) when memory ran out: said, and the
// call the bytes were for does nothing.
EMSCRIPTEN_KEEPALIVE void* qse_alloc(std::size_t size) {
    void* data = std::malloc(size == 0 ? 1 : size);
    if (data == nullptr)
        page().fault("no memory for " + std::to_string(size) + " bytes");
    return data;
}

// The most bytes of a file worth handing over: of an image (image != 0), or of a text
// or a patch.
EMSCRIPTEN_KEEPALIVE std::size_t qse_most_bytes(int image) {
    return web::Page::mostBytesRead(image != 0);
}

EMSCRIPTEN_KEEPALIVE int qse_open(std::uint8_t* data, std::size_t size, const char* name) {
    return given(data, size, [&](web::Bytes bytes) { return page().open(std::move(bytes), name); });
}

EMSCRIPTEN_KEEPALIVE int qse_compare(std::uint8_t* data, std::size_t size, const char* name) {
    return given(data, size,
                 [&](web::Bytes bytes) { return page().compare(std::move(bytes), name); });
}

EMSCRIPTEN_KEEPALIVE int qse_reload_keeping_edits(std::uint8_t* data, std::size_t size) {
    return given(data, size,
                 [&](web::Bytes bytes) { return page().reloadKeepingEdits(std::move(bytes)); });
}

EMSCRIPTEN_KEEPALIVE int qse_apply(std::uint8_t* data, std::size_t size, const char* name) {
    return given(data, size,
                 [&](web::Bytes bytes) { return page().apply(std::move(bytes), name); });
}

EMSCRIPTEN_KEEPALIVE int qse_set_cell(int store, int slot, const char* typed) {
    return guarded([&] { return page().setCell(store, slot, typed); });
}

EMSCRIPTEN_KEEPALIVE int qse_clear(int top, int bottom, int left, int right) {
    return guarded([&] { return page().clearCells(top, bottom, left, right); });
}

EMSCRIPTEN_KEEPALIVE const char* qse_copy(int top, int bottom, int left, int right) {
    return hand(page().copy(top, bottom, left, right));
}

EMSCRIPTEN_KEEPALIVE int qse_paste(std::uint8_t* data, std::size_t size, int store, int slot) {
    return given(data, size,
                 [&](web::Bytes text) { return page().paste(text.view(), store, slot); });
}

EMSCRIPTEN_KEEPALIVE int qse_undo() {
    return guarded([] { return page().undo(); });
}

EMSCRIPTEN_KEEPALIVE int qse_redo() {
    return guarded([] { return page().redo(); });
}

EMSCRIPTEN_KEEPALIVE int qse_revert_store(int store) {
    return guarded([&] { return page().revertStore(store); });
}

EMSCRIPTEN_KEEPALIVE int qse_revert_all() {
    return guarded([] { return page().revertAll(); });
}

EMSCRIPTEN_KEEPALIVE void qse_find(const char* query, int storesNamed) {
    page().find(query, storesNamed != 0);
}

EMSCRIPTEN_KEEPALIVE const char* qse_next(int change, int backwards, int store, int slot) {
    return hand(page().next(change != 0, backwards != 0, store, slot));
}

EMSCRIPTEN_KEEPALIVE int qse_export(const char* format) {
    return guarded([&] { return page().exportAs(format); });
}

EMSCRIPTEN_KEEPALIVE const char* qse_output_data() {
    return page().output().bytes.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t qse_output_size() {
    return page().output().bytes.size();
}

EMSCRIPTEN_KEEPALIVE const char* qse_output_name() {
    return page().output().name.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* qse_output_type() {
    return page().output().type.c_str();
}

EMSCRIPTEN_KEEPALIVE int qse_prepare_save(std::uint8_t* data, std::size_t size) {
    return given(data, size,
                 [&](web::Bytes bytes) { return page().prepareSave(std::move(bytes)); });
}

EMSCRIPTEN_KEEPALIVE void qse_saved() {
    page().saved();
}

EMSCRIPTEN_KEEPALIVE void qse_save_failed(const char* why) {
    page().saveFailed(why);
}

EMSCRIPTEN_KEEPALIVE const char* qse_view() {
    return hand(page().view());
}

EMSCRIPTEN_KEEPALIVE const char* qse_message() {
    return page().message().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* qse_items() {
    return hand(web::Page::items());
}

} // extern "C"
