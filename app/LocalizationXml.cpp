/*
 * Reads an XML document into a tree of XmlElement in one forward pass, by recursive descent.
 * ParseXml runs a Parser over the caller's text: Document takes the optional byte order mark and
 * declaration, Misc the blanks and comments around the root, and Element the root itself, calling
 * Attributes for the start tag and itself for children. These steps share pos_, line_ and column_,
 * which Skip advances together, so Fail can name the place. The first error goes straight up
 * through the levels, so a caller gets a whole tree or none.
 */
#include "app/LocalizationXml.h"

#include <cstdint>

#include "core/text/Utf8.h"

namespace ludo {

// The pointer refers into the attributes vector, so adding another attribute can leave it
// dangling.
const std::string* XmlElement::Attribute(std::string_view attributeName) const {
    for (auto& [k, v] : attributes)
        if (k == attributeName) return &v;
    return nullptr;
}

namespace xml_reader {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameStart(char c) {
    // Plain char may be signed, and a UTF-8 byte such as 0xC3 would then be negative and fail the
    // test against 0x80. Bytes from 0x80 up pass as name characters without being decoded.
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || u >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Code points XML allows in a document (character references must name one of them).
bool IsXmlChar(uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

class Parser {
public:
    explicit Parser(std::string_view doc) : s_(doc) {}

    Result<XmlElement> Document() {
        if (s_.size() > kMaxXmlDocumentBytes) return Fail("the document is larger than 4 MiB");
        // Set directly, because Skip would count the mark as one character and shift every column
        // on the first line by one.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        if (At("<?xml")) {
            const size_t end = s_.find("?>", pos_);
            if (end == std::string_view::npos) return Fail("the XML declaration is not closed with '?>'");
            Skip(end + 2 - pos_);
        }
        LUDO_TRY(Misc());
        if (AtEnd()) return Fail("the document has no root element");
        // Text before the root ends up here too, since Misc stops at the first thing that is
        // neither blank nor comment.
        if (!At("<") || At("</")) return Fail("expected the root element");
        XmlElement root;
        LUDO_TRY(Element(root, 1));
        LUDO_TRY(Misc());
        if (!AtEnd()) return Fail("only comments and blanks may follow the root element");
        return root;
    }

private:
    // The position is the cursor's at the time of the call. Steps that look ahead before they
    // skip, such as Comment, therefore report where the unclosed part starts.
    Error Fail(const std::string& what) const {
        return MakeError("line " + std::to_string(line_) + ", column " + std::to_string(column_) + ": " + what);
    }
    bool AtEnd() const { return pos_ >= s_.size(); }
    // substr throws if pos_ lies beyond the end, so pos_ must stay within the text; Skip stops
    // there. Close to the end the piece is shorter than the token and simply does not match.
    bool At(std::string_view token) const { return s_.substr(pos_, token.size()) == token; }
    // The '\0' at the end matches no name, quote or bracket, so callers can compare without asking
    // AtEnd first.
    char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }
    void Skip(size_t n) {
        for (size_t i = 0; i < n && pos_ < s_.size(); ++i) {
            if (s_[pos_] == '\n') {
                ++line_;
                column_ = 1;
            } else if ((static_cast<unsigned char>(s_[pos_]) & 0xC0) != 0x80) {
                ++column_;  // count characters, not UTF-8 continuation bytes
            }
            ++pos_;
        }
    }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek())) Skip(1);
    }

    // Blanks and comments between top-level parts; DOCTYPE and other instructions are refused.
    Result<void> Misc() {
        for (;;) {
            SkipSpace();
            if (At("<!--")) {
                LUDO_TRY(Comment());
            } else if (At("<!DOCTYPE") || At("<!doctype")) {
                return Fail("DOCTYPE is not supported in language files");
            } else if (At("<?")) {
                return Fail("processing instructions are not supported");
            } else {
                return {};
            }
        }
    }

    Result<void> Comment() {
        // The search starts after the opening four characters, so that the dashes of "<!-->" do
        // not also close the comment.
        const size_t end = s_.find("-->", pos_ + 4);
        if (end == std::string_view::npos) return Fail("the comment is not closed with '-->'");
        Skip(end + 3 - pos_);
        return {};
    }

    Result<std::string> Name(const char* what) {
        if (!IsNameStart(Peek())) return Fail(std::string("expected ") + what);
        const size_t start = pos_;
        while (!AtEnd() && IsNameChar(Peek())) Skip(1);
        return std::string(s_.substr(start, pos_ - start));
    }

    // Decodes one reference starting at '&' and appends it.
    Result<void> Reference(std::string& out) {
        const size_t end = s_.find(';', pos_);
        // The ';' may stand at most 12 bytes after the '&'. The longest code point, &#x10FFFF;,
        // needs 9, while a stray '&' with a ';' far behind it is reported as such.
        if (end == std::string_view::npos || end - pos_ > 12) return Fail("'&' starts no entity (write &amp;)");
        const std::string_view ref = s_.substr(pos_ + 1, end - pos_ - 1);
        if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "amp") out += '&';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
            // Only a lower-case x marks hexadecimal; in &#X41; the X is taken for a digit and
            // refused.
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty()) return Fail("empty character reference");
            uint32_t cp = 0;
            for (char c : digits) {
                int d;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                else return Fail("bad character reference '&" + std::string(ref) + ";'");
                cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
                // Testing after each digit keeps cp small enough that the next multiplication
                // cannot overflow 32 bits. For &#x41; cp goes 4, then 4 * 16 + 1 = 65, the letter
                // A.
                if (cp > 0x10FFFF) return Fail("character reference out of range");
            }
            if (!IsXmlChar(cp)) return Fail("character reference names a character XML does not allow");
            AppendUtf8(out, cp);
        } else {
            return Fail("unknown entity '&" + std::string(ref) + ";'");
        }
        // The cursor moves only after success, so the errors above point at the '&'.
        Skip(end + 1 - pos_);
        return {};
    }

    Result<void> Attributes(XmlElement& e) {
        for (;;) {
            // Noted before the blanks are skipped, so that a="1"b="2" is refused. On success the
            // cursor is left on '>' or "/>" for Element to consume.
            const bool spaced = !AtEnd() && IsSpace(Peek());
            SkipSpace();
            if (AtEnd()) return Fail("the start tag of '" + e.name + "' is not closed");
            if (Peek() == '>' || At("/>")) return {};
            if (!spaced) return Fail("expected a blank before the next attribute");
            auto name = Name("an attribute name");
            if (!name) return Error{name.error()};
            if (e.Attribute(*name)) return Fail("attribute '" + *name + "' appears twice");
            SkipSpace();
            if (Peek() != '=') return Fail("expected '=' after attribute '" + *name + "'");
            Skip(1);
            SkipSpace();
            const char quote = Peek();
            if (quote != '"' && quote != '\'') return Fail("the value of '" + *name + "' must be quoted");
            Skip(1);
            std::string value;
            for (;;) {
                if (AtEnd()) return Fail("the value of '" + *name + "' is not closed");
                const char c = Peek();
                if (c == quote) break;
                if (c == '<') return Fail("'<' inside the value of '" + *name + "' (write &lt;)");
                if (c == '&') {
                    // The decoded character goes straight into the value, so &quot; does not end a
                    // double-quoted value and &lt; passes the test above.
                    LUDO_TRY(Reference(value));
                } else {
                    value += c;
                    Skip(1);
                }
            }
            Skip(1);
            e.attributes.emplace_back(std::move(*name), std::move(value));
        }
    }

    Result<void> Element(XmlElement& e, int depth) {
        // The root has depth 1, so 64 levels pass and the 65th is refused, which bounds the
        // recursion.
        if (depth > kMaxXmlDepth) return Fail("elements are nested deeper than 64");
        e.line = line_;
        Skip(1);  // '<'
        auto name = Name("an element name after '<'");
        if (!name) return Error{name.error()};
        e.name = std::move(*name);
        LUDO_TRY(Attributes(e));
        if (At("/>")) {
            Skip(2);
            return {};
        }
        Skip(1);  // '>'
        for (;;) {
            if (AtEnd()) return Fail("element '" + e.name + "' is not closed");
            // The longer tokens must be tested before the bare '<' further down, which would take
            // a closing tag or a comment for a child element.
            if (At("</")) {
                Skip(2);
                auto closing = Name("an element name after '</'");
                if (!closing) return Error{closing.error()};
                if (*closing != e.name)
                    return Fail("'</" + *closing + ">' closes '" + e.name + "' (opened on line " +
                                std::to_string(e.line) + ")");
                SkipSpace();
                if (Peek() != '>') return Fail("expected '>' after '</" + e.name + "'");
                Skip(1);
                return {};
            }
            if (At("<!--")) {
                LUDO_TRY(Comment());
            } else if (At("<![CDATA[")) {
                const size_t end = s_.find("]]>", pos_ + 9);
                if (end == std::string_view::npos) return Fail("the CDATA section is not closed with ']]>'");
                // CDATA is copied undecoded: &amp; stays five characters here but becomes one in
                // ordinary text.
                e.text.append(s_.substr(pos_ + 9, end - pos_ - 9));
                Skip(end + 3 - pos_);
            } else if (At("<!") || At("<?")) {
                return Fail("unsupported markup inside '" + e.name + "'");
            } else if (Peek() == '<') {
                // The child is filled in place. The reference stays valid because deeper levels
                // add to their own children, not to this vector.
                e.children.emplace_back();
                LUDO_TRY(Element(e.children.back(), depth + 1));
            } else if (Peek() == '&') {
                LUDO_TRY(Reference(e.text));
            } else {
                // Blanks are kept, including the indentation between children.
                e.text += Peek();
                Skip(1);
            }
        }
    }

    // Borrowed text that must outlive the Parser; the finished tree holds its own copies.
    std::string_view s_;
    size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

}  // namespace xml_reader

Result<XmlElement> ParseXml(std::string_view document) { return xml_reader::Parser(document).Document(); }

}  // namespace ludo
