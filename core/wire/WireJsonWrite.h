#pragma once
// The writing half of WireJson (see WireJson.h): records to JSON text, and to trees.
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

namespace ludo::wire {

// ---- writing --------------------------------------------------------------------------------

// `text` as a quoted JSON string, escaped as json::Dump escapes it.
void AppendString(std::string& out, std::string_view text);
// A double as json::Dump writes it ("10.0", "12.5", null when not finite).
void AppendDouble(std::string& out, double value);
// Any JSON value (a tree), as json::Dump writes it.
void AppendValue(std::string& out, const json::Json& value);

template <class T>
void Append(std::string& out, const T& value, json::EnumStyle enums = json::EnumStyle::Name);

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
}  // namespace detail

template <class T>
void AppendInteger(std::string& out, T value) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

template <class T>
void Append(std::string& out, const T& value, json::EnumStyle enums) {
    namespace d = json::detail;
    if constexpr (std::is_same_v<T, json::Json>) {
        AppendValue(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (json::DeclaredEnum<T>) {
            auto name = json::EnumName(value);
            if (enums == json::EnumStyle::Name && !name.empty()) {
                AppendString(out, name);
                return;
            }
        }
        AppendInteger(out, static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<T>) {
        AppendInteger(out, value);
    } else if constexpr (std::is_floating_point_v<T>) {
        AppendDouble(out, static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        AppendString(out, value);
    } else if constexpr (d::IsOptional<T>::value) {
        if (value) Append(out, *value, enums);
        else out += "null";
    } else if constexpr (d::IsPairVector<T>::value || d::IsStringMap<T>::value) {
        out += '{';
        bool first = true;
        for (const auto& [k, v] : value) {
            if (!first) out += ',';
            first = false;
            AppendString(out, k);
            out += ':';
            Append(out, v, enums);
        }
        out += '}';
    } else if constexpr (d::IsVector<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            Append(out, item, enums);
        }
        out += ']';
    } else if constexpr (json::Record<T>) {
        const auto& keys = detail::KeyPrefixes<T>();
        std::apply(
            [&](const auto&... field) {
                std::size_t i = 0;
                auto one = [&](const auto& f) {
                    out += keys[i++];
                    Append(out, value.*(f.member), enums);
                };
                (one(field), ...);
            },
            LudoRecordFields(static_cast<const T*>(nullptr)));
        out += '}';
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON mapping: declare it with LUDO_RECORD or LUDO_ENUM");
    }
}

// The compact JSON text of a value; equal to json::ToJsonText(value, {enums}).
template <class T>
std::string ToText(const T& value, json::EnumStyle enums = json::EnumStyle::Name) {
    std::string out;
    out.reserve(256);
    Append(out, value, enums);
    return out;
}

// ---- trees ----------------------------------------------------------------------------------

// The JSON tree of a value; equal to json::ToJson(value, {enums}), built without the key
// look-ups of the generic writer (record fields are unique, so each is appended as it comes).
template <class T>
json::Json ToTree(const T& value, json::EnumStyle enums = json::EnumStyle::Name) {
    namespace d = json::detail;
    if constexpr (std::is_enum_v<T>) {
        if constexpr (json::DeclaredEnum<T>) {
            auto name = json::EnumName(value);
            if (enums == json::EnumStyle::Name && !name.empty()) return json::Json(std::string(name));
        }
        return json::Json(static_cast<long long>(value));
    } else if constexpr (d::IsOptional<T>::value) {
        return value ? ToTree(*value, enums) : json::Json(nullptr);
    } else if constexpr (d::IsVector<T>::value && !d::IsPairVector<T>::value) {
        json::Json out = json::Json::array();
        auto& array = out.get_ref<json::Json::array_t&>();
        array.reserve(value.size());
        for (const auto& item : value) array.push_back(ToTree(item, enums));
        return out;
    } else if constexpr (json::Record<T>) {
        json::Json out = json::Json::object();
        auto& object = out.get_ref<json::Json::object_t&>();
        std::apply(
            [&](const auto&... field) {
                object.reserve(sizeof...(field));
                (object.emplace_back(field.name, ToTree(value.*(field.member), enums)), ...);
            },
            LudoRecordFields(static_cast<const T*>(nullptr)));
        return out;
    } else {
        // Scalars, text, trees and maps (whose repeated keys the generic writer merges).
        return json::ToJson(value, {enums});
    }
}

}  // namespace ludo::wire
