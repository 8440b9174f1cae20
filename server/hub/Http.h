#pragma once
// Plain HTTP values for the server's route table, and the decoders that Beast lacks: percent and
// form decoding, multipart/form-data parsing, request-target splitting and path normalisation.
// No sockets and no Beast here; every function is pure and safe from any thread.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Result.h"
#include "core/text/Case.h"
#include "core/text/UrlEncoding.h"  // FormDecode, PercentDecode: queries and form bodies

namespace ludo::server {

// Name/value pairs in the order they were sent (a name may repeat).
using FormFields = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart/form-data body.
struct FormPart {
    std::string name;
    std::string fileName;     // empty for a plain field
    std::string contentType;  // empty when the part declared none
    std::string data;
};

// A request as the route handlers see it: decoded, limits already enforced by the server.
struct HttpRequest {
    std::string method;         // as sent, e.g. "GET", "POST"
    std::string target;         // raw request-target
    std::string path;           // target without the query, repeated '/' collapsed
    FormFields query;           // decoded query parameters
    FormFields headers;         // header names in lower case
    std::string body;           // raw body
    FormFields form;            // urlencoded body fields, or the multipart parts without a file name
    std::vector<FormPart> files;  // multipart parts that carry a file name
    std::string remoteAddress;  // peer IP address as text

    const std::string* Query(std::string_view name) const;   // first value, or null
    const std::string* Form(std::string_view name) const;    // first value, or null
    const std::string* Header(std::string_view name) const;  // case-insensitive, or null
    const FormPart* File(std::string_view name) const;       // first file part of that name, or null
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    FormFields headers;  // extra headers

    static HttpResponse Text(int status, std::string body);
    static HttpResponse Json(std::string body, int status = 200);
};

using ludo::EqualsIgnoreCase;
using ludo::ToLower;

// The boundary parameter of a multipart/form-data content type, or nothing.
std::optional<std::string> MultipartBoundary(std::string_view contentType);

// Splits a multipart/form-data body into its parts; a body that does not follow the format
// (no opening boundary, no closing boundary, a part without headers end) or that has more than
// `maxParts` parts is an error.
Result<std::vector<FormPart>> ParseMultipart(std::string_view body, std::string_view boundary, size_t maxParts = 64);

// An application/x-www-form-urlencoded body or query, refused past `maxFields` fields before any
// is decoded (a body of empty fields would otherwise cost far more memory than its size).
Result<FormFields> DecodeForm(std::string_view text, size_t maxFields = 64);

// Collapses repeated '/' ("//signalr//negotiate" -> "/signalr/negotiate"). The request-target is
// an origin-form path: "//signalr" never names a host here.
std::string NormalisePath(std::string_view path);

// Splits a request-target at the first '?' into path and raw query.
void SplitTarget(std::string_view target, std::string_view& path, std::string_view& query);

}  // namespace ludo::server
