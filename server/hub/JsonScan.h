#pragma once
// JsonScan: a small, strict JSON reader over a text buffer for the hot path of the hub (every
// client frame). It reads strings into text and hands other values back as their exact source
// text, without building a document. Validates the full JSON grammar (RFC 8259); nesting is
// limited so a hostile frame cannot exhaust the stack (the scanner keeps its own stack anyway).
// Not for: general JSON work; use nlohmann there.
#include <string>
#include <string_view>

namespace ludo::server {

class JsonScan {
public:
    explicit JsonScan(std::string_view text) : s_(text) {}

    void SkipSpace();
    // Consumes `c` (after white space) when it is next.
    bool Take(char c);
    // The next non-space character, or '\0' at the end.
    char Peek();
    bool AtEnd();

    // A string literal, unescaped into `out`.
    bool String(std::string& out);
    // Any value; `raw` is its source text.
    bool Value(std::string_view& raw);
    // An integer number (no fraction or exponent); `raw` is its source text.
    bool Integer(std::string_view& raw);

private:
    bool Number(bool integerOnly);
    bool Literal(std::string_view word);
    bool SkipString();

    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace ludo::server
