#pragma once
// HttpClient: form posts (urlencoded and multipart with file parts) and downloads (to memory or
// to a file, with progress) for the client, over libcurl.
//
// One worker thread drives every transfer of a client (curl multi), so many requests run at once
// without a thread each. Completions and progress reports are posted to Inbox::Main() and run on
// the main thread; none arrive after the client is destroyed (in-flight transfers are dropped).
// Call the methods from the main thread (they are also safe from other threads).
//
// A completion always comes exactly once per request (unless the client is destroyed first):
// `error` is empty on success, otherwise it says what failed — a transport error, a time-out,
// "HTTP <status>" for a reply outside 2xx (the body is still given), or "cancelled".
// A download is written to "<path>.part" and renamed over `path` only when it succeeded, so a
// failed download never leaves a damaged file behind.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/UrlEncoding.h"  // UrlEncode, FormEncode: the encodings of requests

namespace ludo {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpFilePart {
    std::string name;      // form field name
    std::string fileName;  // file name sent to the server
    std::string contentType = "application/octet-stream";
    std::string bytes;     // the content, used when `path` is empty
    std::string path;      // a file to send instead of `bytes`
};

struct HttpResult {
    long status = 0;       // HTTP status, 0 when no reply came
    std::string body;      // reply body (empty for downloads to a file)
    std::string error;     // empty on success
    std::string filePath;  // downloads: the file written
    bool Ok() const { return error.empty(); }
};

struct HttpOptions {
    double timeoutSeconds = 30;         // whole transfer
    double connectTimeoutSeconds = 10;
    size_t maxBodyBytes = 64 * 1024 * 1024;  // replies kept in memory
    HttpFields headers;                 // extra request headers
    bool requireTls = false;            // refuse http:// (also on redirects): the settings forbid plain http
    std::string tlsCaFile;              // PEM certificates to trust instead of the system's store
};

class HttpClient {
public:
    using RequestId = uint64_t;
    using Completion = std::function<void(const HttpResult&)>;
    using Progress = std::function<void(int64_t received, int64_t total)>;  // total -1 when unknown

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // application/x-www-form-urlencoded body of the fields.
    RequestId PostForm(std::string url, HttpFields fields, Completion done, HttpOptions options = {});
    // multipart/form-data with the fields first, then the file parts.
    RequestId PostMultipart(std::string url, HttpFields fields, std::vector<HttpFilePart> files, Completion done,
                            HttpOptions options = {});
    RequestId Get(std::string url, Completion done, Progress progress = {}, HttpOptions options = {});
    RequestId Download(std::string url, std::string filePath, Completion done, Progress progress = {},
                       HttpOptions options = {});
    // The request completes with "cancelled" unless it has already finished.
    void Cancel(RequestId id);
    // Applies to every later request of this client (on top of its own options): https only when
    // `requireTls`, and the trust store of `tlsCaFile` when not empty. Certificates and host names
    // are always checked.
    void SetTlsPolicy(bool requireTls, std::string tlsCaFile);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo
