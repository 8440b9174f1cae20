#pragma once
// Text-to-text maps of the protocol (event requests, room properties): a JSON object of texts
// written in insertion order, with numbers as decimal text and booleans as "True"/"False".
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ludo {

using TextMap = std::vector<std::pair<std::string, std::string>>;

// The value under `key`, or nullptr.
inline const std::string* FindText(const TextMap& map, std::string_view key) {
    for (const auto& [k, v] : map)
        if (k == key) return &v;
    return nullptr;
}

// "True" / "False": how a text map carries a boolean.
inline std::string BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace ludo
