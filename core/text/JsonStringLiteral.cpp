/*
 * Writes a quoted JSON literal, copying runs of plain bytes whole and breaking a run only where an
 * escape is needed.
 */
#include "core/text/JsonStringLiteral.h"

namespace ludo {

void AppendJsonStringLiteral(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out.push_back('"');
    size_t start = 0;  // runs of characters that need no escape are appended at once
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as below 0x20.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
        }
    }
    // The run after the last escape is still pending here.
    out.append(text.data() + start, text.size() - start);
    out.push_back('"');
}

}  // namespace ludo
