#include "web/core/Json.h"

#include <cstdio>

namespace web {

void Json::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_)
        out_ += ',';
    first_ = false;
}

Json& Json::mark(char c) {
    separate();
    out_ += c;
    first_ = true;
    return *this;
}

Json& Json::close(char c) {
    out_ += c;
    first_ = false;
    return *this;
}

Json& Json::key(std::string_view name) {
    value(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

Json& Json::value(std::string_view text) {
    separate();
    out_ += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(c));
                out_ += escape;
            } else {
                out_ += c;
            }
        }
    }
    out_ += '"';
    return *this;
}

Json& Json::value(long long number) {
    separate();
    out_ += std::to_string(number);
    return *this;
}

Json& Json::value(bool truth) {
    separate();
    out_ += truth ? "true" : "false";
    return *this;
}

Json& Json::null() {
    separate();
    out_ += "null";
    return *this;
}

} // namespace web
