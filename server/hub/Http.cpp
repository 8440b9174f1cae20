/*
 * Turns raw HTTP text into the plain values that route handlers read, and builds their replies.
 * Multipart bodies take two steps: MultipartBoundary gets the boundary out of the content type,
 * then ParseMultipart cuts the body at it, with QuotedParameter reading the names in each part's
 * headers. Lookups on a request return pointers into its own lists, so they hold only while the
 * request lives and those lists stay unchanged. Nothing here keeps state between calls.
 */
#include "server/hub/Http.h"

#include <algorithm>

#include <cctype>

namespace ludo::server {

namespace {

const std::string* FindValue(const FormFields& fields, std::string_view name, bool ignoreCase) {
    for (const auto& [k, v] : fields)
        if (ignoreCase ? EqualsIgnoreCase(k, name) : k == name) return &v;
    return nullptr;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Value of a `key=value` or `key="value"` parameter of a header value such as
// `form-data; name="file"; filename="a.png"`; quotes are honoured so `filename="a;b.png"` stays whole.
std::optional<std::string> QuotedParameter(std::string_view header, std::string_view key) {
    size_t i = 0;
    while (i < header.size()) {
        while (i < header.size() && (header[i] == ';' || header[i] == ' ' || header[i] == '\t')) ++i;
        size_t nameStart = i;
        while (i < header.size() && header[i] != '=' && header[i] != ';') ++i;
        std::string_view name = Trim(header.substr(nameStart, i - nameStart));
        // A token without '=', such as form-data, carries no value; the next round skips its ';'.
        if (i >= header.size() || header[i] == ';') continue;
        ++i;  // '='
        std::string value;
        if (i < header.size() && header[i] == '"') {
            ++i;
            while (i < header.size() && header[i] != '"') {
                // A backslash makes the next character literal, so an escaped quote joins the
                // value instead of ending it.
                if (header[i] == '\\' && i + 1 < header.size()) ++i;
                value.push_back(header[i++]);
            }
            if (i < header.size()) ++i;  // closing quote
        } else {
            size_t start = i;
            while (i < header.size() && header[i] != ';') ++i;
            value = std::string(Trim(header.substr(start, i - start)));
        }
        // Compared only once the value is consumed, so text inside another parameter's quotes is
        // not taken for a name.
        if (EqualsIgnoreCase(name, key)) return value;
    }
    return std::nullopt;
}

}  // namespace

const std::string* HttpRequest::Query(std::string_view name) const { return FindValue(query, name, false); }
const std::string* HttpRequest::Form(std::string_view name) const { return FindValue(form, name, false); }
const std::string* HttpRequest::Header(std::string_view name) const { return FindValue(headers, name, true); }

const FormPart* HttpRequest::File(std::string_view name) const {
    for (const auto& f : files)
        if (f.name == name) return &f;
    return nullptr;
}

HttpResponse HttpResponse::Text(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

HttpResponse HttpResponse::Json(std::string body, int status) {
    HttpResponse r;
    r.status = status;
    r.contentType = "application/json; charset=UTF-8";
    r.body = std::move(body);
    return r;
}

std::optional<std::string> MultipartBoundary(std::string_view contentType) {
    size_t semi = contentType.find(';');
    // Without a ';' semi is npos and substr yields the whole value, so a bare multipart/form-data
    // passes here and is refused on the next line.
    if (!EqualsIgnoreCase(Trim(contentType.substr(0, semi)), "multipart/form-data")) return std::nullopt;
    if (semi == std::string_view::npos) return std::nullopt;
    auto b = QuotedParameter(contentType.substr(semi + 1), "boundary");
    if (!b || b->empty() || b->size() > 200) return std::nullopt;
    return b;
}

Result<FormFields> DecodeForm(std::string_view text, size_t maxFields) {
    // n separators make n + 1 fields: with a limit of 64, 63 '&' pass and 64 are refused.
    if (!text.empty() && static_cast<size_t>(std::count(text.begin(), text.end(), '&')) >= maxFields)
        return MakeError("more than " + std::to_string(maxFields) + " fields");
    return FormDecode(text);
}

Result<std::vector<FormPart>> ParseMultipart(std::string_view body, std::string_view boundary, size_t maxParts) {
    if (boundary.empty()) return MakeError("multipart body without a boundary");
    // In the body each boundary has two leading dashes that the header parameter lacks.
    const std::string delimiter = "--" + std::string(boundary);
    std::vector<FormPart> parts;

    size_t pos = body.find(delimiter);
    if (pos == std::string_view::npos) return MakeError("multipart body without its opening boundary");
    pos += delimiter.size();
    for (;;) {
        // On every round pos stands just past a boundary and never beyond the body's end, so
        // substr may return a short view but cannot throw.
        if (body.substr(pos, 2) == "--") return parts;  // closing delimiter
        if (parts.size() >= maxParts) return MakeError("more than " + std::to_string(maxParts) + " parts");
        if (body.substr(pos, 2) != "\r\n") return MakeError("multipart boundary not followed by a line break");
        pos += 2;
        size_t headersEnd = body.find("\r\n\r\n", pos);
        // A part with no headers at all starts directly with the blank line.
        if (body.substr(pos, 2) == "\r\n") headersEnd = pos - 2;
        if (headersEnd == std::string_view::npos) return MakeError("multipart part without the end of its headers");
        // For a part without headers headersEnd is pos - 2, and the unsigned length headersEnd -
        // pos would wrap; the test gives an empty block instead.
        std::string_view headerBlock =
            headersEnd + 2 > pos ? body.substr(pos, headersEnd - pos) : std::string_view{};
        // Skips the line break and the blank line. Without headers, pos = 40 gave headersEnd = 38,
        // so the data starts at 42, just after the single line break.
        size_t dataStart = headersEnd + 4;
        // The line break before a boundary belongs to the boundary, so it is left out of the data,
        // while line breaks within the data are kept.
        size_t next = body.find("\r\n" + delimiter, dataStart);
        if (next == std::string_view::npos) return MakeError("multipart part without a closing boundary");

        FormPart part;
        size_t lineStart = 0;
        while (lineStart < headerBlock.size()) {
            size_t lineEnd = headerBlock.find("\r\n", lineStart);
            if (lineEnd == std::string_view::npos) lineEnd = headerBlock.size();
            std::string_view line = headerBlock.substr(lineStart, lineEnd - lineStart);
            // After the last line this lies past the end of the block, which ends the loop.
            lineStart = lineEnd + 2;
            size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            std::string_view name = Trim(line.substr(0, colon));
            std::string_view value = Trim(line.substr(colon + 1));
            if (EqualsIgnoreCase(name, "content-disposition")) {
                if (auto n = QuotedParameter(value, "name")) part.name = *n;
                if (auto f = QuotedParameter(value, "filename")) part.fileName = *f;
            } else if (EqualsIgnoreCase(name, "content-type")) {
                part.contentType = std::string(value);
            }
        }
        part.data = std::string(body.substr(dataStart, next - dataStart));
        parts.push_back(std::move(part));
        pos = next + 2 + delimiter.size();
    }
}

std::string NormalisePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        // Only a '/' that follows a written '/' is dropped: "//a///b" becomes "/a/b", and a single
        // trailing slash stays.
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    return out;
}

void SplitTarget(std::string_view target, std::string_view& path, std::string_view& query) {
    size_t q = target.find('?');
    if (q == std::string_view::npos) {
        path = target;
        query = {};
    } else {
        path = target.substr(0, q);
        query = target.substr(q + 1);
    }
}

}  // namespace ludo::server
