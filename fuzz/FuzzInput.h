#pragma once
// What the fuzz targets share: the input as text, and a split of it into a few pieces at NUL
// bytes (so one input can carry a content type and a body, or a selector and a document).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ludo::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// At most `count` pieces; the last one takes the rest, NULs included.
inline std::vector<std::string_view> Pieces(std::string_view text, size_t count) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const size_t at = text.find('\0');
        if (at == std::string_view::npos) break;
        out.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    out.push_back(text);
    while (out.size() < count) out.emplace_back();
    return out;
}

}  // namespace ludo::fuzz
