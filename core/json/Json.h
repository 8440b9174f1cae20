#pragma once
// Record <-> JSON mapping shared by the client and the server.
//
// Records are plain structs with public fields, declared once with LUDO_RECORD(Type, fields...)
// right after the struct, in the same namespace. Enumerations are declared with
// LUDO_ENUM(Type, members...). The mapping rules:
//   - keys are the field names, in declaration order;
//   - std::optional<...> that holds nothing is written as null (absent text, list or record);
//   - enumerations are written by member name (EnumStyle::Name, the app's writer) or by number
//     (EnumStyle::Number, the writer of room properties);
//   - reading accepts a member name (exact, then case-insensitive) or a member's number, ignores
//     unknown keys, and a missing or null key keeps the field's default;
//   - text that does not parse, or a value of the wrong kind, is an error value naming the field.
// Not for: schema validation beyond kinds and ranges; unknown enum numbers are refused.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Result.h"
#include "core/json/ForEach.h"
#include "core/text/Case.h"

namespace ludo::json {

using Json = nlohmann::ordered_json;

enum class EnumStyle { Name, Number };

struct WriteOptions {
    EnumStyle enums = EnumStyle::Name;
};

// ---- declarations helpers -------------------------------------------------------------------

template <class E>
struct EnumMember {
    E value;
    std::string_view name;
};

template <class T, class M>
struct Field {
    const char* name;
    M T::*member;
};
template <class T, class M>
Field(const char*, M T::*) -> Field<T, M>;

template <class E>
concept DeclaredEnum = std::is_enum_v<E> && requires { LudoEnumMembers(static_cast<const E*>(nullptr)); };

template <class T>
concept Record = std::is_class_v<T> && requires { LudoRecordFields(static_cast<const T*>(nullptr)); };

// ---- enumerations ---------------------------------------------------------------------------

template <DeclaredEnum E>
constexpr auto EnumMembers() {
    return LudoEnumMembers(static_cast<const E*>(nullptr));
}

// Member name of an enumeration value; empty when the value is not a declared member.
template <DeclaredEnum E>
constexpr std::string_view EnumName(E value) {
    for (const auto& m : EnumMembers<E>())
        if (m.value == value) return m.name;
    return {};
}

using ludo::EqualsIgnoreCase;  // enum names are matched without regard to case

template <DeclaredEnum E>
std::optional<E> EnumFromName(std::string_view name) {
    for (const auto& m : EnumMembers<E>())
        if (m.name == name) return m.value;
    for (const auto& m : EnumMembers<E>())
        if (EqualsIgnoreCase(m.name, name)) return m.value;
    return std::nullopt;
}

template <DeclaredEnum E>
std::optional<E> EnumFromNumber(long long number) {
    for (const auto& m : EnumMembers<E>())
        if (static_cast<long long>(m.value) == number) return m.value;
    return std::nullopt;
}

// A name (case-insensitive) or the decimal text of a member's number.
template <DeclaredEnum E>
std::optional<E> EnumFromText(std::string_view text) {
    if (auto e = EnumFromName<E>(text)) return e;
    long long n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc() && p == text.data() + text.size() && !text.empty()) return EnumFromNumber<E>(n);
    return std::nullopt;
}

// ---- writing --------------------------------------------------------------------------------

template <class T>
void Write(Json& out, const T& value, const WriteOptions& options);

namespace detail {
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T, class C, class A> struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T> struct IsPairVector : std::false_type {};
template <class T> struct IsPairVector<std::vector<std::pair<std::string, T>>> : std::true_type {};
}  // namespace detail

template <class T>
void Write(Json& out, const T& value, const WriteOptions& options) {
    if constexpr (std::is_same_v<T, Json>) {
        out = value;
    } else if constexpr (std::is_same_v<T, bool>) {
        out = value;
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (DeclaredEnum<T>) {
            auto name = EnumName(value);
            if (options.enums == EnumStyle::Name && !name.empty())
                out = std::string(name);
            else
                out = static_cast<long long>(value);
        } else {
            out = static_cast<long long>(value);
        }
    } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
        out = value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = value;
    } else if constexpr (detail::IsOptional<T>::value) {
        if (value) Write(out, *value, options);
        else out = nullptr;
    } else if constexpr (detail::IsPairVector<T>::value) {
        out = Json::object();
        for (const auto& [k, v] : value) Write(out[k], v, options);
    } else if constexpr (detail::IsVector<T>::value) {
        out = Json::array();
        for (const auto& item : value) {
            out.emplace_back();
            Write(out.back(), item, options);
        }
    } else if constexpr (detail::IsStringMap<T>::value) {
        out = Json::object();
        for (const auto& [k, v] : value) Write(out[k], v, options);
    } else if constexpr (Record<T>) {
        out = Json::object();
        std::apply(
            [&](const auto&... field) {
                (Write(out[field.name], value.*(field.member), options), ...);
            },
            LudoRecordFields(static_cast<const T*>(nullptr)));
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON mapping: declare it with LUDO_RECORD or LUDO_ENUM");
    }
}

template <class T>
Json ToJson(const T& value, const WriteOptions& options = {}) {
    Json out;
    Write(out, value, options);
    return out;
}

// Compact JSON text; invalid UTF-8 in texts is replaced, never thrown.
std::string Dump(const Json& value);

// Compact JSON text of a value, written straight from the value (JsonTextWrite.h).
template <class T>
std::string ToJsonText(const T& value, const WriteOptions& options = {});

// ---- reading --------------------------------------------------------------------------------

// Parses JSON text. Refuses text that is not JSON, has trailing content or nests deeper than
// kMaxDepth (so a hostile payload cannot exhaust the stack of a later recursive walk).
inline constexpr int kMaxDepth = 64;
Result<Json> Parse(std::string_view text);

namespace detail {
Result<void> ReadBool(const Json& in, bool& out);
Result<void> ReadInteger(const Json& in, long long& out, long long min, long long max);
Result<void> ReadUnsigned(const Json& in, unsigned long long& out);
Result<void> ReadDouble(const Json& in, double& out);
Result<void> ReadText(const Json& in, std::string& out);
Error Wrong(std::string_view what, const Json& in);
Error At(std::string_view where, const std::string& inner);
}  // namespace detail

template <class T>
Result<void> Read(const Json& in, T& out);

template <class T>
Result<void> Read(const Json& in, T& out) {
    if constexpr (std::is_same_v<T, Json>) {
        out = in;
        return {};
    } else if constexpr (detail::IsOptional<T>::value) {
        if (in.is_null()) {
            out.reset();
            return {};
        }
        typename T::value_type v{};
        LUDO_TRY(Read(in, v));
        out = std::move(v);
        return {};
    } else {
        // A null keeps the default, like a missing key.
        if (in.is_null()) return {};
        if constexpr (std::is_same_v<T, bool>) {
            return detail::ReadBool(in, out);
        } else if constexpr (std::is_enum_v<T>) {
            if constexpr (DeclaredEnum<T>) {
                std::optional<T> e;
                if (in.is_string()) e = EnumFromText<T>(in.template get_ref<const std::string&>());
                else if (in.is_number_integer()) e = EnumFromNumber<T>(in.template get<long long>());
                if (!e) return detail::Wrong("a member of the enumeration", in);
                out = *e;
                return {};
            } else {
                long long n = 0;
                LUDO_TRY(detail::ReadInteger(in, n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
                out = static_cast<T>(n);
                return {};
            }
        } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) == 8) {
            unsigned long long n = 0;
            LUDO_TRY(detail::ReadUnsigned(in, n));
            out = static_cast<T>(n);
            return {};
        } else if constexpr (std::is_integral_v<T>) {
            long long n = 0;
            LUDO_TRY(detail::ReadInteger(in, n, static_cast<long long>(std::numeric_limits<T>::min()),
                                         static_cast<long long>(std::numeric_limits<T>::max())));
            out = static_cast<T>(n);
            return {};
        } else if constexpr (std::is_floating_point_v<T>) {
            double d = 0;
            LUDO_TRY(detail::ReadDouble(in, d));
            out = static_cast<T>(d);
            return {};
        } else if constexpr (std::is_same_v<T, std::string>) {
            return detail::ReadText(in, out);
        } else if constexpr (detail::IsPairVector<T>::value) {
            if (!in.is_object()) return detail::Wrong("an object", in);
            out.clear();
            for (auto it = in.begin(); it != in.end(); ++it) {
                typename T::value_type::second_type v{};
                auto r = Read(it.value(), v);
                if (!r) return detail::At(it.key(), r.error());
                out.emplace_back(it.key(), std::move(v));
            }
            return {};
        } else if constexpr (detail::IsVector<T>::value) {
            if (!in.is_array()) return detail::Wrong("a list", in);
            out.clear();
            out.reserve(in.size());
            for (size_t i = 0; i < in.size(); ++i) {
                typename T::value_type v{};
                auto r = Read(in[i], v);
                if (!r) return detail::At("[" + std::to_string(i) + "]", r.error());
                out.push_back(std::move(v));
            }
            return {};
        } else if constexpr (detail::IsStringMap<T>::value) {
            if (!in.is_object()) return detail::Wrong("an object", in);
            out.clear();
            for (auto it = in.begin(); it != in.end(); ++it) {
                typename T::mapped_type v{};
                auto r = Read(it.value(), v);
                if (!r) return detail::At(it.key(), r.error());
                out.emplace(it.key(), std::move(v));
            }
            return {};
        } else if constexpr (Record<T>) {
            if (!in.is_object()) return detail::Wrong("an object", in);
            Result<void> result;
            std::apply(
                [&](const auto&... field) {
                    auto one = [&](const auto& f) {
                        if (!result.ok()) return;
                        auto it = in.find(f.name);
                        if (it == in.end()) return;
                        auto r = Read(*it, out.*(f.member));
                        if (!r) result = detail::At(f.name, r.error());
                    };
                    (one(field), ...);
                },
                LudoRecordFields(static_cast<const T*>(nullptr)));
            return result;
        } else {
            static_assert(sizeof(T) == 0, "type has no JSON mapping: declare it with LUDO_RECORD or LUDO_ENUM");
        }
    }
}

// A fresh T (so every field starts at its default) read from a JSON value.
template <class T>
Result<T> FromJson(const Json& in) {
    T out{};
    LUDO_TRY(Read(in, out));
    return out;
}

// A fresh T read from JSON text, straight from the text (JsonTextRead.h).
template <class T>
Result<T> FromJsonText(std::string_view text);

}  // namespace ludo::json

// Declares the JSON fields of a record, in order. Use right after the struct, in its namespace:
//   LUDO_RECORD(LPawnDataModel, Index, Position)
#define LUDO_JSON_FIELD_(f) ::ludo::json::Field{#f, &ludo_record_t_::f},
#define LUDO_RECORD(T, ...)                                              \
    [[maybe_unused]] inline constexpr auto LudoRecordFields(const T*) {            \
        using ludo_record_t_ = T;                                        \
        return std::tuple{LUDO_FOR_EACH(LUDO_JSON_FIELD_, __VA_ARGS__)}; \
    }

// Declares the members of an enumeration and their names, in order:
//   LUDO_ENUM(PinColor, red, green, yellow, blue)
#define LUDO_JSON_ENUM_(m) ::ludo::json::EnumMember<ludo_enum_t_>{ludo_enum_t_::m, #m},
#define LUDO_ENUM(T, ...)                                                     \
    [[maybe_unused]] constexpr auto LudoEnumMembers(const T*) {               \
        using ludo_enum_t_ = T;                                               \
        return std::array{LUDO_FOR_EACH(LUDO_JSON_ENUM_, __VA_ARGS__)};       \
    }

// The text forms (ToJsonText, FromJsonText) are written and read without a tree.
#include "core/json/JsonText.h"
