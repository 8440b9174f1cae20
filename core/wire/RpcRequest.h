#pragma once
// What the RPC layer sends: a pending request and the text-to-text maps that many RPCs carry
// instead of a record.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/Json.h"

namespace ludo {

// Request data that is a JSON object of texts, written in insertion order
// ({"UserId":"7","Time":"CurrentMonth"}); numbers go as decimal text, booleans as "True"/"False".
using RpcMap = std::vector<std::pair<std::string, std::string>>;

// The value under `key`, or nullptr when the map has no such key.
inline const std::string* FindRpcMapValue(const RpcMap& map, std::string_view key) {
    for (const auto& [k, v] : map)
        if (k == key) return &v;
    return nullptr;
}

// One request waiting in the RPC layer's queue until the connection is confirmed.
struct RpcRequestModel {
    std::string Method;        // the RPC name (RpcNames.h)
    std::int32_t ActionCode = 0;  // always 0; replies are matched by name only
    json::Json Data;           // the request record or map; null for RPCs without data
};
LUDO_RECORD(RpcRequestModel, Method, ActionCode, Data)

}  // namespace ludo
