#pragma once
// A small, strict XML reader for the language files: elements, attributes, text, comments,
// CDATA, the five named entities and numeric character references. It refuses what the
// language files never need and what makes XML readers unsafe: DOCTYPE (so no entity
// expansion), processing instructions other than the declaration, unknown entities, documents
// over 4 MiB and nesting deeper than 64. Every refusal names the line and column.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Result.h"

namespace ludo {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    std::string text;  // the element's own text pieces, joined (entities decoded)
    std::vector<XmlElement> children;
    int line = 0;      // where the start tag begins (1-based)

    // The attribute's value, or null when the element has none of that name.
    const std::string* Attribute(std::string_view attributeName) const;
};

// Parses a whole document and returns its root element.
Result<XmlElement> ParseXml(std::string_view document);

inline constexpr size_t kMaxXmlDocumentBytes = 4 * 1024 * 1024;
inline constexpr int kMaxXmlDepth = 64;

}  // namespace ludo
