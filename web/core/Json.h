#pragma once
// A small writer of JSON, for what the web page's core hands its JavaScript: names
// and values, strings escaped (quotes, backslashes, controls; every other byte of
// UTF-8 as it is).

#include <cstdint>
#include <string>
#include <string_view>

namespace web {

class Json {
public:
    Json& begin() { return mark('{'); }
    Json& end() { return close('}'); }
    Json& beginList() { return mark('['); }
    Json& endList() { return close(']'); }
    // A name of the object being written; its value follows.
    Json& key(std::string_view name);
    Json& value(std::string_view text);
    Json& value(const char* text) { return value(std::string_view(text)); }
    Json& value(const std::string& text) { return value(std::string_view(text)); }
    Json& value(long long number);
    Json& value(int number) { return value(static_cast<long long>(number)); }
    Json& value(std::uint64_t number) { return value(static_cast<long long>(number)); }
    Json& value(bool truth);
    Json& null();
    const std::string& text() const { return out_; }

private:
    Json& mark(char c);
    Json& close(char c);
    void separate();
    std::string out_;
    bool first_ = true;     // no value yet in the object or list being written
    bool afterKey_ = false; // a key was written, its value is next
};

} // namespace web
