#pragma once
// The few string helpers that the core's tests use, without Qt.

#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

inline bool startsWith(std::string_view text, std::string_view start) {
    return text.starts_with(start);
}

// text cut at every sep; an empty text gives one empty piece, as a split gives.
inline std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> pieces;
    for (;;) {
        const std::size_t end = text.find(sep);
        pieces.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return pieces;
        text.remove_prefix(end + 1);
    }
}

// text with every from replaced by to.
inline std::string replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace fixtures
