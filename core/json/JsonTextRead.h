#pragma once
// The reading half of the text mapping (see JsonText.h): a pull parser and records read through it.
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
    // Consumes the opening `bracket` one level deeper (refused past kMaxDepth).
    bool Enter(char bracket, std::string_view expected);
    // After an opening bracket: an element follows, or `bracket` closes an empty one at once.
    bool Open(char bracket, bool& more);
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

// Reads a whole JSON text into `out` (fields missing from the text keep their values). Errors
// are the cursor's (syntax errors say where they are).
template <class T>
Result<void> ReadJsonText(std::string_view text, T& out) {
    JsonCursor cursor(text);
    if (!Read(cursor, out) || !cursor.ExpectEnd()) return Error{cursor.Error()};
    return {};
}

// A fresh T read from a JSON text: what json::FromJsonText<T>(text) gives, but with the
// cursor's errors.
template <class T>
Result<T> ReadJsonText(std::string_view text) {
    T out{};
    LUDO_TRY(ReadJsonText(text, out));
    return out;
}

// A fresh T (so every field starts at its default) read from JSON text. Refused text is read
// again as a tree for the error, so the messages stay the tree reader's (no positions).
template <class T>
Result<T> FromJsonText(std::string_view text) {
    auto read = ReadJsonText<T>(text);
    if (read) return read;
    auto parsed = Parse(text);
    if (!parsed) return Error{parsed.error()};
    return FromJson<T>(*parsed);
}

}  // namespace ludo::json
