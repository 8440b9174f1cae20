/*
 * Scans the constant catalogue linearly for a name, and splits an entry's key text into views that
 * borrow its characters.
 */
#include "core/wire/RpcCatalogue.h"

#include "core/json/Json.h"

namespace ludo {

const RpcCatalogueEntry* FindRpc(std::string_view name) {
    for (const auto& entry : kRpcCatalogue)
        if (json::EqualsIgnoreCase(entry.Name, name)) return &entry;
    return nullptr;
}

std::vector<std::string_view> RpcMapKeys(const RpcCatalogueEntry& entry) {
    std::vector<std::string_view> keys;
    std::string_view rest = entry.MapKeys;
    while (!rest.empty()) {
        auto comma = rest.find(',');
        // With no comma left, substr(0, npos) takes the whole rest: "UserId,Time" gives "UserId",
        // then "Time".
        keys.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return keys;
}

}  // namespace ludo
