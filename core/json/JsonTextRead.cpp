// The structure of the JSON text cursor: objects, lists, trees and skipped values.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "core/json/JsonText.h"
#include "core/json/JsonTextChars.h"

namespace ludo::json {
namespace {

using chars::EndsToken;
using chars::PlainPrefix;

// Keeps the first position and the last value of each repeated key, as the tree parser does.
// Runs once per large object; small objects are checked while they are filled.
void MergeDuplicateKeys(Json::object_t& object) {
    // Sorting positions instead of members groups equal keys in n log n steps and leaves the
    // members in their original order.
    auto at = [&](std::size_t i) -> auto& { return *(object.begin() + static_cast<std::ptrdiff_t>(i)); };
    std::vector<std::size_t> order(object.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stability is essential: within a group of equal keys the positions stay ascending, so the
    // first entry is the earliest occurrence and the last entry the latest.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return at(a).first < at(b).first; });
    std::vector<bool> dropped(object.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && at(order[j]).first == at(order[i]).first) ++j;
        if (j - i > 1) {
            any = true;
            // For keys a, b, a with values 1, 2, 3 the order is 0, 2, 1. The value 3 moves to
            // position 0 and position 2 is dropped, giving a: 3, b: 2.
            at(order[i]).second = std::move(at(order[j - 1]).second);
            for (std::size_t k = i + 1; k < j; ++k) dropped[order[k]] = true;
        }
        i = j;
    }
    if (!any) return;
    // The keys inside an ordered_json object are const, so members cannot be shifted down over the
    // gaps; the survivors go into a new object instead, with copied keys and moved values.
    Json::object_t merged;
    merged.reserve(object.size());
    for (std::size_t i = 0; i < object.size(); ++i)
        if (!dropped[i]) merged.emplace_back(at(i).first, std::move(at(i).second));
    object.swap(merged);
}

// Up to this many members, a linear search per new key is used. Past it, members are appended
// unchecked and MergeDuplicateKeys settles repeats once at the end.
constexpr std::size_t kCheckedWhileFilling = 32;

}  // namespace

// Each step of the cursor reports failure as false, with the error kept in the cursor.
#define OK_(step)                  \
    do {                           \
        if (!(step)) return false; \
    } while (0)

// Counts the level before stepping over the bracket: with a limit of 64, the 65th nested container
// is refused. This bounds the recursion of SkipValue and ParseValue. The flag is set by hand
// because this message carries no offset, yet FailIn must still leave it alone.
bool JsonCursor::Enter(char bracket, std::string_view expected) {
    if (Peek() != bracket) return Syntax(expected);
    if (++depth_ > json::kMaxDepth) {
        syntaxFailed_ = true;
        error_ = "JSON nests too deeply";
        return false;
    }
    ++p_;
    return true;
}

bool JsonCursor::BeginObject() { return Enter('{', "expected an object"); }

bool JsonCursor::BeginArray() { return Enter('[', "expected a list"); }

// Runs after each member or element. A trailing comma as in [1,] sets more to true, and the
// following read then fails on the bracket.
bool JsonCursor::Close(char bracket, bool& more) {
    const char c = Peek();
    if (c == bracket) {
        ++p_;
        --depth_;
        more = false;
        return true;
    }
    if (c == ',') {
        ++p_;
        more = true;
        return true;
    }
    return Syntax(bracket == '}' ? "expected ',' or '}'" : "expected ',' or ']'");
}

// Runs once, right after Enter. An empty container is closed here, and any other in Close, so each
// level is taken off depth_ exactly once.
bool JsonCursor::Open(char bracket, bool& more) {
    more = Peek() != bracket;
    if (!more) {
        ++p_;
        --depth_;
    }
    return true;
}

// The calls for an object go BeginObject, FirstMember, then while more is true MemberKey, the
// value and NextMember. Lists follow the same pattern without the key.
bool JsonCursor::FirstMember(bool& more) { return Open('}', more); }

bool JsonCursor::NextMember(bool& more) { return Close('}', more); }

bool JsonCursor::FirstElement(bool& more) { return Open(']', more); }

bool JsonCursor::NextElement(bool& more) { return Close(']', more); }

// The key is a view into the input or into key_. The next key that needs decoding overwrites key_,
// even one inside a nested value, so use the key before reading its value.
bool JsonCursor::MemberKey(std::string_view& key) {
    if (Peek() != '"') return Syntax("expected a key");
    // Keys without escapes or non-ASCII bytes are viewed in place; others are decoded.
    const char* s = p_ + 1;
    s += PlainPrefix(reinterpret_cast<const unsigned char*>(s), static_cast<std::size_t>(end_ - s));
    if (s < end_ && *s == '"') {
        key = std::string_view(p_ + 1, static_cast<std::size_t>(s - p_ - 1));
        p_ = s + 1;
    } else {
        // The position is still on the opening quote, so ParseString decodes the key from its
        // start and also reports an unterminated or malformed one.
        OK_(ParseString(key_));
        key = key_;
    }
    if (Peek() != ':') return Syntax("expected ':'");
    ++p_;
    return true;
}

// Passes over one value while checking it as strictly as ParseValue does, without building a tree
// for containers. If span is given, it receives the value's raw text, which points into the input.
bool JsonCursor::SkipValue(std::string_view* span) {
    const char first = Peek();
    const char* start = p_;
    switch (first) {
        // The text is decoded only to check its escapes and UTF-8; scratch_ is then ignored.
        case '"': OK_(ParseString(scratch_)); break;
        case '[': {
            OK_(BeginArray());
            bool more = false;
            OK_(FirstElement(more));
            while (more) {
                OK_(SkipValue());
                OK_(NextElement(more));
            }
            break;
        }
        case '{': {
            OK_(BeginObject());
            bool more = false;
            OK_(FirstMember(more));
            while (more) {
                std::string_view key;
                OK_(MemberKey(key));
                OK_(SkipValue());
                OK_(NextMember(more));
            }
            break;
        }
        case 't': OK_(SkipLiteral("true")); break;
        case 'f': OK_(SkipLiteral("false")); break;
        case 'n': OK_(SkipLiteral("null")); break;
        default: {
            // Whole numbers of ordinary length cannot overflow a double: checking the grammar is
            // enough. Anything else is converted, so an overflow is refused as the tree refuses it.
            const char* s = p_;
            if (s < end_ && *s == '-') ++s;
            const char* digits = s;
            while (s < end_ && *s >= '0' && *s <= '9') ++s;
            const std::size_t count = static_cast<std::size_t>(s - digits);
            if (count > 0 && count < 300 && (count == 1 || *digits != '0') && EndsToken(s, end_)) {
                p_ = s;
            } else {
                // Fractions, exponents, leading zeros and characters that start no value end up
                // here. The position has not moved, so ParseValue reads the whole token again and
                // the result is discarded.
                Json scalar;
                OK_(ParseValue(scalar));
            }
        }
    }
    if (span) *span = std::string_view(start, static_cast<std::size_t>(p_ - start));
    return true;
}

// Builds the tree by recursion, filling out in place, so after a failure out may hold a partly
// built value.
bool JsonCursor::ParseValue(Json& out) {
    switch (Peek()) {
        // A zero from Peek can mean the end of the input or a real zero byte in it; comparing the
        // position with the end tells them apart.
        case '\0': return Syntax(p_ == end_ ? "unexpected end" : "unexpected character");
        case '"': {
            std::string text;
            OK_(ParseString(text));
            out = std::move(text);
            return true;
        }
        case 't': return ParseLiteral("true", Json(true), out);
        case 'f': return ParseLiteral("false", Json(false), out);
        case 'n': return ParseLiteral("null", Json(nullptr), out);
        case '[': {
            OK_(BeginArray());
            out = Json::array();
            auto& array = out.get_ref<Json::array_t&>();
            array.reserve(4);
            bool more = false;
            OK_(FirstElement(more));
            while (more) {
                // The new element is parsed where it lies. The reference stays valid because
                // nested calls add only to their own containers.
                OK_(ParseValue(array.emplace_back()));
                OK_(NextElement(more));
            }
            return true;
        }
        case '{': {
            OK_(BeginObject());
            out = Json::object();
            auto& object = out.get_ref<Json::object_t&>();
            object.reserve(8);
            bool more = false;
            OK_(FirstMember(more));
            std::string key;
            while (more) {
                // The key may have been moved from in the previous round; ParseString clears it
                // before use.
                OK_(ParseString(key));
                if (Peek() != ':') return Syntax("expected ':'");
                ++p_;
                Json item;
                OK_(ParseValue(item));
                bool repeated = false;
                if (object.size() <= kCheckedWhileFilling) {
                    for (auto& [k, v] : object) {
                        if (k == key) {
                            // The new value takes the place of the old one and the member keeps
                            // its first position, the same outcome as in MergeDuplicateKeys.
                            v = std::move(item);
                            repeated = true;
                            break;
                        }
                    }
                }
                // emplace_back on the object adds the member without looking for an equal key, so
                // repeats must be caught by the loop above or by the merge below.
                if (!repeated) object.emplace_back(std::move(key), std::move(item));
                OK_(NextMember(more));
            }
            if (object.size() > kCheckedWhileFilling) MergeDuplicateKeys(object);
            return true;
        }
        default: {
            // Reading the character directly is fine here because the end of input was already
            // handled by the zero case.
            const char c = *p_;
            if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(out);
            return Syntax("unexpected character");
        }
    }
}


#undef OK_

}  // namespace ludo::json
