#pragma once
// The writing half of the text mapping (see JsonText.h): records to JSON text, and to trees.
#include <array>
#include <charconv>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Result.h"
#include "core/json/Json.h"

namespace ludo::json {

// ---- writing --------------------------------------------------------------------------------

// `text` as a quoted JSON string, escaped as json::Dump escapes it.
void AppendJsonString(std::string& out, std::string_view text);
// A double as json::Dump writes it ("10.0", "12.5", null when not finite).
void AppendJsonDouble(std::string& out, double value);
// Any JSON value (a tree), as json::Dump writes it.
void AppendJsonValue(std::string& out, const json::Json& value);

template <class T>
void AppendJsonText(std::string& out, const T& value, json::EnumStyle enums = json::EnumStyle::Name);

namespace detail {
// `{"First":`, `,"Second":`, ...: what precedes each field of a record (names need no escaping).
template <class T>
const auto& KeyPrefixes() {
    static const auto prefixes = std::apply(
        [](const auto&... f) {
            std::size_t i = 0;
            return std::array<std::string, sizeof...(f)>{
                (std::string(i++ == 0 ? "{\"" : ",\"") + f.name + "\":")...};
        },
        LudoRecordFields(static_cast<const T*>(nullptr)));
    return prefixes;
}

// Whether a map written from a list of pairs names a key twice (the tree keeps one of them).
template <class Pairs>
bool HasRepeatedKey(const Pairs& pairs) {
    for (std::size_t i = 1; i < pairs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (pairs[i].first == pairs[j].first) return true;
    return false;
}
}  // namespace detail

template <class T>
void AppendJsonInteger(std::string& out, T value) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

template <class T>
void AppendJsonText(std::string& out, const T& value, json::EnumStyle enums) {
    namespace d = json::detail;
    if constexpr (std::is_same_v<T, json::Json>) {
        AppendJsonValue(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (json::DeclaredEnum<T>) {
            auto name = json::EnumName(value);
            if (enums == json::EnumStyle::Name && !name.empty()) {
                AppendJsonString(out, name);
                return;
            }
        }
        AppendJsonInteger(out, static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<T>) {
        AppendJsonInteger(out, value);
    } else if constexpr (std::is_floating_point_v<T>) {
        AppendJsonDouble(out, static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendJsonString(out, value);
    } else if constexpr (d::IsOptional<T>::value) {
        if (value) AppendJsonText(out, *value, enums);
        else out += "null";
    } else if constexpr (d::IsPairVector<T>::value || d::IsStringMap<T>::value) {
        if constexpr (d::IsPairVector<T>::value) {
            // Repeated keys: the tree's form (first place, last value), so the text stays ToJson's.
            if (detail::HasRepeatedKey(value)) {
                AppendJsonValue(out, ToJson(value, {enums}));
                return;
            }
        }
        out += '{';
        bool first = true;
        for (const auto& [k, v] : value) {
            if (!first) out += ',';
            first = false;
            AppendJsonString(out, k);
            out += ':';
            AppendJsonText(out, v, enums);
        }
        out += '}';
    } else if constexpr (d::IsVector<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            AppendJsonText(out, item, enums);
        }
        out += ']';
    } else if constexpr (json::Record<T>) {
        if constexpr (std::tuple_size_v<decltype(LudoRecordFields(static_cast<const T*>(nullptr)))> == 0) {
            out += "{}";  // no field writes the opening brace
            return;
        }
        const auto& keys = detail::KeyPrefixes<T>();
        std::apply(
            [&](const auto&... field) {
                std::size_t i = 0;
                auto one = [&](const auto& f) {
                    out += keys[i++];
                    AppendJsonText(out, value.*(f.member), enums);
                };
                (one(field), ...);
            },
            LudoRecordFields(static_cast<const T*>(nullptr)));
        out += '}';
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON mapping: declare it with LUDO_RECORD or LUDO_ENUM");
    }
}

// The compact JSON text of a value: byte for byte json::Dump(json::ToJson(value, options)).
template <class T>
std::string ToJsonText(const T& value, const WriteOptions& options) {
    std::string out;
    out.reserve(256);
    AppendJsonText(out, value, options.enums);
    return out;
}

// ---- trees ----------------------------------------------------------------------------------

// The JSON tree of a value; equal to json::ToJson(value, {enums}), built without the key
// look-ups of the generic writer (record fields are unique, so each is appended as it comes).
template <class T>
json::Json ToJsonTree(const T& value, json::EnumStyle enums = json::EnumStyle::Name) {
    namespace d = json::detail;
    if constexpr (std::is_enum_v<T>) {
        if constexpr (json::DeclaredEnum<T>) {
            auto name = json::EnumName(value);
            if (enums == json::EnumStyle::Name && !name.empty()) return json::Json(std::string(name));
        }
        return json::Json(static_cast<long long>(value));
    } else if constexpr (d::IsOptional<T>::value) {
        return value ? ToJsonTree(*value, enums) : json::Json(nullptr);
    } else if constexpr (d::IsVector<T>::value && !d::IsPairVector<T>::value) {
        json::Json out = json::Json::array();
        auto& array = out.get_ref<json::Json::array_t&>();
        array.reserve(value.size());
        for (const auto& item : value) array.push_back(ToJsonTree(item, enums));
        return out;
    } else if constexpr (json::Record<T>) {
        json::Json out = json::Json::object();
        auto& object = out.get_ref<json::Json::object_t&>();
        std::apply(
            [&](const auto&... field) {
                object.reserve(sizeof...(field));
                (object.emplace_back(field.name, ToJsonTree(value.*(field.member), enums)), ...);
            },
            LudoRecordFields(static_cast<const T*>(nullptr)));
        return out;
    } else {
        // Scalars, text, trees and maps (whose repeated keys the generic writer merges).
        return json::ToJson(value, {enums});
    }
}

}  // namespace ludo::json
