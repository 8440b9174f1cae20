#pragma once
// The record mapping of core/json, done straight between records and JSON text, without
// building a JSON tree for the record itself. The envelope codec runs on it: a tree per
// message costs several times the AES work of the same bytes.
//
// Contract: the text written is byte for byte what json::ToJsonText writes, and reading gives
// the value (or an error) that json::FromJsonText gives, with the same rules for names,
// numbers in text, "True"/"False", nulls, unknown and duplicate keys and nesting depth. Only
// the plain cases (text as text, whole numbers, true/false) are read here; every other scalar
// is handed to core/json's readers, so their rules and messages are not repeated. Two
// differences, both on input that is refused anyway: a type error may be reported before a
// syntax error that comes later in the text, and syntax errors say where they are. A
// json::Json member (an envelope's Data) is parsed into a tree.
//
// Not for: duplicate keys in a TextMap being written (written as given; a tree would keep one).
// Pure functions, safe from any thread.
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

// ---- reading --------------------------------------------------------------------------------

// A pull parser over one JSON text. Every step returns false on failure and leaves the error
// in the cursor (Error()): syntax errors read "not valid JSON: ..." and carry no field path,
// errors of fit carry the path of the field ("Data.Pos: expected ...").
class JsonCursor {
public:
    explicit JsonCursor(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // The next character after whitespace, or '\0' at the end of the text.
    char Peek() {
        SkipWhitespace();
        return p_ < end_ ? *p_ : '\0';
    }
    // Any value, as a tree.
    bool ParseValue(json::Json& out);
    // Checks and passes over any value; `span`, when given, receives its text.
    bool SkipValue(std::string_view* span = nullptr);
    // Fast paths for the common scalars: each consumes the token and returns true only for a
    // plain literal / whole number in [min, max] / finite number; otherwise it consumes nothing
    // and sets no error.
    bool TryBool(bool& out);
    bool TryInteger(long long& out, long long min, long long max);
    bool TryDouble(double& out);
    // A string value (the next character must be '"'), decoded into `out`.
    bool ParseString(std::string& out);
    // Objects and lists: Begin consumes the bracket; First/Next report whether an element follows.
    bool BeginObject();
    bool FirstMember(bool& more);
    // The member's key and the ':' after it. The view lives until the next call on the cursor.
    bool MemberKey(std::string_view& key);
    bool NextMember(bool& more);
    bool BeginArray();
    bool FirstElement(bool& more);
    bool NextElement(bool& more);
    // Nothing but whitespace is left.
    bool ExpectEnd();

    // Records an error of fit (not of syntax); returns false.
    bool Fail(std::string message);
    // Puts `where` in front of the path of the current error of fit.
    bool FailIn(std::string_view where);
    const std::string& Error() const { return error_; }
    std::string& Scratch() { return scratch_; }

private:
    bool Syntax(std::string_view what);
    bool ParseNumber(json::Json& out);
    bool ParseLiteral(std::string_view word, json::Json value, json::Json& out);
    bool SkipLiteral(std::string_view word);
    bool Close(char bracket, bool& more);
    void SkipWhitespace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    int depth_ = 0;
    bool syntaxFailed_ = false;
    std::string error_;
    std::string scratch_;
    std::string key_;
};

template <class T>
bool Read(JsonCursor& cursor, T& out);

namespace detail {

template <class T>
inline constexpr auto kFields = LudoRecordFields(static_cast<const T*>(nullptr));

template <class T>
constexpr auto FieldNames() {
    return std::apply(
        [](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{std::string_view(f.name)...}; },
        kFields<T>);
}
template <class T>
inline constexpr auto kFieldNames = FieldNames<T>();

template <class T, std::size_t... I>
bool ReadFieldAt(JsonCursor& cursor, T& out, std::size_t index, std::index_sequence<I...>) {
    bool ok = true;
    ((index == I ? (void)(ok = Read(cursor, out.*(std::get<I>(kFields<T>).member)) ||
                              cursor.FailIn(std::get<I>(kFields<T>).name))
                 : void()),
     ...);
    return ok;
}

// Skips the values of keys that are not fields.
struct SkipUnknown {
    bool operator()(JsonCursor& cursor, std::string_view) const { return cursor.SkipValue(); }
};

// Reads a record's fields; `onUnknown(cursor, key)` must consume the value of any other key.
template <json::Record T, class OnUnknown = SkipUnknown>
bool ReadRecord(JsonCursor& cursor, T& out, OnUnknown&& onUnknown = {}) {
    constexpr auto& names = kFieldNames<T>;
    constexpr std::size_t count = names.size();
    bool more = false;
    if (!cursor.BeginObject() || !cursor.FirstMember(more)) return false;
    std::size_t expected = 0;  // peers write fields in order: look there first
    while (more) {
        std::string_view key;
        if (!cursor.MemberKey(key)) return false;
        std::size_t index = count;
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = expected + k < count ? expected + k : expected + k - count;
            if (names[i] == key) {
                index = i;
                break;
            }
        }
        if (index == count) {
            if (!onUnknown(cursor, key)) return false;
        } else {
            if (!ReadFieldAt(cursor, out, index, std::make_index_sequence<count>{})) return false;
            expected = index + 1 < count ? index + 1 : 0;
        }
        if (!cursor.NextMember(more)) return false;
    }
    return true;
}

template <class T>
bool ReadList(JsonCursor& cursor, T& out) {
    out.clear();
    bool more = false;
    if (!cursor.BeginArray() || !cursor.FirstElement(more)) return false;
    while (more) {
        if (!Read(cursor, out.emplace_back())) return cursor.FailIn("[" + std::to_string(out.size() - 1) + "]");
        if (!cursor.NextElement(more)) return false;
    }
    return true;
}

// Hands a value to core/json's reader and keeps its error.
template <class T>
bool ReadTree(JsonCursor& cursor, const json::Json& value, T& out) {
    auto result = json::Read(value, out);
    return result.ok() || cursor.Fail(result.error());
}

}  // namespace detail

// Reads the next value into `out` with core/json's rules.
template <class T>
bool Read(JsonCursor& cursor, T& out) {
    namespace d = json::detail;
    if constexpr (std::is_same_v<T, json::Json>) {
        return cursor.ParseValue(out);
    } else if constexpr (d::IsOptional<T>::value) {
        if (cursor.Peek() == 'n') {
            json::Json value;
            if (!cursor.ParseValue(value)) return false;
            out.reset();
            return true;
        }
        typename T::value_type value{};
        if (!Read(cursor, value)) return false;
        out = std::move(value);
        return true;
    } else {
        const char next = cursor.Peek();
        if constexpr (std::is_same_v<T, bool>) {
            if (cursor.TryBool(out)) return true;
        } else if constexpr (std::is_integral_v<T> && (std::is_signed_v<T> || sizeof(T) < 8)) {
            long long n = 0;
            if (cursor.TryInteger(n, std::numeric_limits<T>::min(), std::numeric_limits<T>::max())) {
                out = static_cast<T>(n);
                return true;
            }
        } else if constexpr (std::is_floating_point_v<T>) {
            double value = 0;
            if (cursor.TryDouble(value)) {
                out = static_cast<T>(value);
                return true;
            }
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (next == '"') return cursor.ParseString(out);
        } else if constexpr (json::DeclaredEnum<T>) {
            if (next == '"') {
                std::string& name = cursor.Scratch();
                if (!cursor.ParseString(name)) return false;
                if (auto e = json::EnumFromText<T>(name)) {
                    out = *e;
                    return true;
                }
                return detail::ReadTree(cursor, json::Json(name), out);  // for core/json's message
            }
        } else if constexpr (json::Record<T>) {
            if (next == '{') return detail::ReadRecord(cursor, out);
        } else if constexpr (d::IsVector<T>::value && !d::IsPairVector<T>::value) {
            if (next == '[') return detail::ReadList(cursor, out);
        }
        // Numbers, booleans, null, maps and values of the wrong kind go through a JSON value, so
        // the rules and the messages are exactly core/json's.
        json::Json value;
        return cursor.ParseValue(value) && detail::ReadTree(cursor, value, out);
    }
}

// Reads a whole JSON text into `out` (fields missing from the text keep their values).
template <class T>
Result<void> ReadText(std::string_view text, T& out) {
    JsonCursor cursor(text);
    if (!Read(cursor, out) || !cursor.ExpectEnd()) return Error{cursor.Error()};
    return {};
}

// A fresh T read from a JSON text; the same result as json::FromJsonText<T>(text).
template <class T>
Result<T> FromText(std::string_view text) {
    T out{};
    LUDO_TRY(ReadText(text, out));
    return out;
}

}  // namespace ludo::wire
