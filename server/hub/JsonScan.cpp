/*
 * Reads JSON text in place by moving one index, i_, forward over the view s_. Take, Peek and AtEnd
 * skip white space first and let a caller walk an object or array by hand, while String, Integer
 * and Value each read one whole value. Value checks nested containers in a loop and leans on
 * SkipString, Literal and Number for the parts. A failed read does not move the index back, so a
 * caller has to give up on the text rather than try another kind of value.
 */
#include "server/hub/JsonScan.h"

#include <vector>

#include "core/text/Utf8.h"

namespace ludo::server {

namespace {

// The most containers Value lets be open at once: 64 nested arrays pass, the 65th opening bracket
// fails.
constexpr size_t kMaxDepth = 64;

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void JsonScan::SkipSpace() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
}

bool JsonScan::Take(char c) {
    SkipSpace();
    if (i_ < s_.size() && s_[i_] == c) {
        ++i_;
        return true;
    }
    return false;
}

// A NUL byte in the text also gives '\0', so only AtEnd tells the end for certain.
char JsonScan::Peek() {
    SkipSpace();
    return i_ < s_.size() ? s_[i_] : '\0';
}

bool JsonScan::AtEnd() {
    SkipSpace();
    return i_ == s_.size();
}

bool JsonScan::String(std::string& out) {
    out.clear();
    if (!Take('"')) return false;
    // Start of the plain text not yet copied. It is appended in one piece at an escape or at the
    // closing quote, not character by character.
    size_t run = i_;
    while (i_ < s_.size()) {
        const unsigned char c = static_cast<unsigned char>(s_[i_]);
        if (c == '"') {
            out.append(s_.data() + run, i_ - run);
            ++i_;
            return true;
        }
        // JSON wants control characters escaped. Bytes from 0x80 up are copied unchanged; the
        // unsigned type keeps them from comparing as negative and failing here.
        if (c < 0x20) return false;
        if (c != '\\') {
            ++i_;
            continue;
        }
        out.append(s_.data() + run, i_ - run);
        if (++i_ >= s_.size()) return false;
        const char e = s_[i_++];
        switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                auto hex4 = [&](uint32_t& v) {
                    // All four digits must be present before any is read, and i_ moves only once
                    // they have all proved to be hex.
                    if (i_ + 4 > s_.size()) return false;
                    v = 0;
                    for (int k = 0; k < 4; ++k) {
                        int h = Hex(s_[i_ + k]);
                        if (h < 0) return false;
                        v = v * 16 + static_cast<uint32_t>(h);
                    }
                    i_ += 4;
                    return true;
                };
                uint32_t cp = 0;
                if (!hex4(cp)) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {  // a high surrogate needs its low half
                    uint32_t low = 0;
                    if (i_ + 2 > s_.size() || s_[i_] != '\\' || s_[i_ + 1] != 'u') return false;
                    i_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    // Each half carries 10 bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200
                    // = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                AppendUtf8(out, cp);
                break;
            }
            default: return false;
        }
        // Plain text starts again after the escape; without this the escape's source text would be
        // copied as well.
        run = i_;
    }
    return false;
}

// The buffer keeps its capacity between calls on the same thread, so skipping strings seldom
// allocates.
bool JsonScan::SkipString() {
    // Same grammar as String without keeping the text.
    thread_local std::string scratch;
    return String(scratch);
}

// Starts exactly at i_, so callers skip white space first. It stops at the first character that
// cannot continue the number and leaves that one for the caller to judge.
bool JsonScan::Number(bool integerOnly) {
    const size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    if (i_ >= s_.size()) return false;
    // A leading zero stands alone: "012" is read as 0, and the caller then fails on the "1" where
    // it wants a comma or a bracket.
    if (s_[i_] == '0') {
        ++i_;
    } else if (s_[i_] >= '1' && s_[i_] <= '9') {
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    } else {
        return false;
    }
    if (i_ < s_.size() && s_[i_] == '.') {
        if (integerOnly) return false;
        ++i_;
        const size_t digits = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        if (i_ == digits) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
        if (integerOnly) return false;
        ++i_;
        if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
        const size_t digits = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        if (i_ == digits) return false;
    }
    return i_ > start;
}

bool JsonScan::Literal(std::string_view word) {
    // substr stops at the end of the text, so a cut-off "tru" just compares unequal.
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
}

bool JsonScan::Integer(std::string_view& raw) {
    SkipSpace();
    const size_t start = i_;
    if (!Number(true)) return false;
    raw = s_.substr(start, i_ - start);
    return true;
}

bool JsonScan::Value(std::string_view& raw) {
    SkipSpace();
    const size_t start = i_;
    // Containers are walked with an explicit stack of their opening brackets.
    std::vector<char> stack;
    for (;;) {
        SkipSpace();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        bool scalar = true;
        if (c == '{' || c == '[') {
            if (stack.size() >= kMaxDepth) return false;
            stack.push_back(c);
            ++i_;
            SkipSpace();
            const char close = c == '{' ? '}' : ']';
            if (i_ < s_.size() && s_[i_] == close) {  // empty container
                ++i_;
                stack.pop_back();
            } else {
                if (c == '{') {
                    if (!SkipString() || !Take(':')) return false;
                }
                continue;  // read the first member's value
            }
            scalar = false;
        }
        if (scalar) {
            bool ok = c == '"' ? SkipString()
                    : c == 't' ? Literal("true")
                    : c == 'f' ? Literal("false")
                    : c == 'n' ? Literal("null")
                    : Number(false);
            if (!ok) return false;
        }
        // After a value: close containers or move to the next member.
        for (;;) {
            if (stack.empty()) {
                // No white space has been skipped since the value's last character, so raw ends
                // exactly there.
                raw = s_.substr(start, i_ - start);
                return true;
            }
            const char open = stack.back();
            // In an object the next key and colon are read here, so the outer loop resumes at a
            // value. A trailing comma fails: in "[1,]" the "]" is then tried as a number.
            if (Take(',')) {
                if (open == '{' && (!SkipString() || !Take(':'))) return false;
                break;  // next value
            }
            if (!Take(open == '{' ? '}' : ']')) return false;
            stack.pop_back();
        }
    }
}

}  // namespace ludo::server
