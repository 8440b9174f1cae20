/*
 * Runs HTTP transfers on one worker thread over curl's multi interface. The public methods fill a
 * Request and queue it under a mutex; the worker takes the queue, sets up a curl handle per
 * request, drives them together and turns an outcome into an HttpResult. Results and progress go
 * back as tasks in the main inbox, and a shared flag, cleared when the client is destroyed, turns
 * those tasks into no-ops. The queues, the stop flag and the TLS policy are shared under the
 * mutex; the running transfers and the handle pool belong to the worker.
 */
#include "platform/http/HttpClient.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <curl/curl.h>

#include "platform/time/Inbox.h"

namespace ludo {

namespace {

using Clock = std::chrono::steady_clock;
// Limit on idle easy handles kept for reuse; with eight waiting, Release frees the next one
// instead.
constexpr size_t kPooledHandles = 8;
// Least time between two progress reports of an unfinished download, so a fast one does not flood
// the main inbox.
constexpr auto kProgressEvery = std::chrono::milliseconds(50);

// curl's global set-up has to come before other curl calls, and call_once keeps two clients built
// on different threads from running it twice.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Named (not anonymous) because HttpClient::Impl holds these.
namespace httpdetail {

enum class Kind { Form, Multipart, Get, Download };

// One request from submission to completion. It stays on the heap under a unique_ptr because curl
// keeps raw pointers to it and to errorText; handing the unique_ptr from queue to map leaves that
// address unchanged.
struct Request {
    HttpClient::RequestId id = 0;
    Kind kind = Kind::Get;
    std::string url;
    HttpFields fields;
    std::vector<HttpFilePart> files;
    std::string filePath;
    HttpClient::Completion done;
    HttpClient::Progress progress;
    HttpOptions options;

    // While running (worker thread only).
    CURL* easy = nullptr;
    // curl uses the mime tree and the header list in place during the transfer, so both are owned
    // here until Release.
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    FILE* file = nullptr;
    std::string body;
    // These two flags tell Finish why OnData stopped a transfer; curl itself reports just a write
    // error.
    bool tooLarge = false;
    bool writeFailed = false;
    char errorText[CURL_ERROR_SIZE] = {};
    Clock::time_point lastProgress{};
    // Inbox tasks copy this pointer, so they can still read the flag after the client has gone.
    std::shared_ptr<bool> alive;
};

}  // namespace httpdetail

namespace {

using httpdetail::Kind;
using httpdetail::Request;

// 1.5 becomes 1500. Zero or less gives 0, which curl takes as no overall limit, or as its own
// default for the connect time-out.
long Millis(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000) : 0; }

// Receives a chunk of the reply on the worker thread. Returning less than the chunk's size makes
// curl abort the transfer, which is how both error cases end it.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Request*>(user);
    const size_t n = size * count;
    if (r->file) {
        if (std::fwrite(data, 1, n, r->file) != n) {
            r->writeFailed = true;
            return 0;
        }
        return n;
    }
    // A reply of exactly maxBodyBytes passes. With a limit of 10 and 8 bytes held, a chunk of 2 is
    // taken and a chunk of 3 aborts; the refused chunk is not stored.
    if (r->body.size() + n > r->options.maxBodyBytes) {
        r->tooLarge = true;
        return 0;
    }
    r->body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t) {
    auto* r = static_cast<Request*>(user);
    if (!r->progress || downloaded == 0) return 0;
    const auto now = Clock::now();
    // The last report skips the throttle, so a listener hears the full count even when it comes 5
    // ms after the one before.
    const bool finished = downloadTotal > 0 && downloaded >= downloadTotal;
    if (!finished && now - r->lastProgress < kProgressEvery) return 0;
    r->lastProgress = now;
    const int64_t total = downloadTotal > 0 ? static_cast<int64_t>(downloadTotal) : -1;
    // The callback is copied into the task, since the Request may be destroyed before the main
    // thread runs it.
    Inbox::Main().Post([alive = r->alive, progress = r->progress, got = static_cast<int64_t>(downloaded), total] {
        if (*alive) progress(got, total);
    });
    return 0;
}

}  // namespace

// ---- worker ----------------------------------------------------------------------------------

struct HttpClient::Impl {
    // The thread starts in the body, once the members declared after it are built; Loop uses
    // several of them.
    Impl() {
        GlobalInit();
        multi = curl_multi_init();
        worker = std::thread([this] { Loop(); });
    }

    // The wake-up spares the join a wait of up to a second in curl_multi_poll. The multi handle is
    // freed after the join because the worker still takes its easy handles out of it on the way
    // out.
    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        worker.join();
        curl_multi_cleanup(multi);
    }

    // Merges in the client's TLS policy, numbers the request and queues it for the worker. The
    // policy is read here, so a later SetTlsPolicy does not change a request already submitted.
    RequestId Submit(std::unique_ptr<Request> r) {
        {
            std::lock_guard lock(mutex);
            // The policy can tighten a request but not loosen it: either side asking for TLS is
            // enough. A request's own CA file wins over the client's.
            r->options.requireTls = r->options.requireTls || requireTls;
            if (r->options.tlsCaFile.empty()) r->options.tlsCaFile = tlsCaFile;
        }
        const RequestId id = nextId.fetch_add(1);
        r->id = id;
        r->alive = alive;
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(r));
        }
        curl_multi_wakeup(multi);
        return id;
    }

    // Leaves the id for the worker, which owns the running transfers. An id that has already
    // finished matches nothing there and is dropped.
    void Cancel(RequestId id) {
        {
            std::lock_guard lock(mutex);
            cancels.push_back(id);
        }
        curl_multi_wakeup(multi);
    }

    // The worker: take the queues under the lock, start and cancel requests, let curl move data,
    // collect finished transfers, then sleep until there is work. The lock is not held while curl
    // runs, so submitting does not wait for a transfer.
    void Loop() {
        for (;;) {
            std::deque<std::unique_ptr<Request>> fresh;
            std::vector<RequestId> cancelled;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                fresh.swap(incoming);
                cancelled.swap(cancels);
            }
            // New requests start before cancellations are handled, so a request submitted and
            // cancelled between two rounds is found in `active` and still gets its "cancelled"
            // completion.
            for (auto& r : fresh) Begin(std::move(r));
            for (RequestId id : cancelled) {
                for (auto it = active.begin(); it != active.end(); ++it) {
                    if (it->second->id != id) continue;
                    auto r = std::move(it->second);
                    active.erase(it);
                    Finish(std::move(r), CURLE_OK, "cancelled");
                    break;
                }
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = active.find(msg->easy_handle);
                if (it == active.end()) continue;
                auto r = std::move(it->second);
                active.erase(it);
                // The result code is passed by value because Finish removes the handle from the
                // multi, and curl's message does not outlive that.
                Finish(std::move(r), msg->data.result, {});
            }
            // A wake-up sent after the queues were taken but before this call is not lost: curl
            // then lets the poll return at once.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Destroyed: drop what is still running, without completions.
        for (auto& [easy, r] : active) Release(*r, false);
        active.clear();
        // Comes after the Release calls, which may have put handles back into the pool.
        for (CURL* e : pool) curl_easy_cleanup(e);
        pool.clear();
    }

    // Checks the request, opens its part file, configures a curl handle and adds it to the multi.
    // Failures before a handle exists go straight to Complete; a later one goes through Finish,
    // which also frees the handle, headers and form.
    void Begin(std::unique_ptr<Request> r) {
        if (r->options.requireTls && r->url.rfind("https://", 0) != 0) {
            Complete(*r, HttpResult{0, {}, "plain http is not allowed by the settings; use an https address", {}});
            return;
        }
        if (r->kind == Kind::Download) {
            r->file = std::fopen((r->filePath + ".part").c_str(), "wb");
            if (!r->file) {
                Complete(*r, HttpResult{0, {}, "cannot write " + r->filePath, {}});
                return;
            }
        }
        CURL* e = nullptr;
        if (!pool.empty()) {
            e = pool.back();
            pool.pop_back();
            curl_easy_reset(e);  // a reused handle keeps no option of its last request
        } else {
            e = curl_easy_init();
        }
        r->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, r->url.c_str());
        // Keeps curl to web addresses; under requireTls the redirect setting also stops an https
        // address from leading on to plain http.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, r->options.requireTls ? "https" : "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, r->options.requireTls ? "https" : "http,https");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!r->options.tlsCaFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, r->options.tlsCaFile.c_str());
        // curl must not use signals for its time-outs in a process with several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(r->options.timeoutSeconds));
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(r->options.connectTimeoutSeconds));
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errorText);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "ludo/1");
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
        curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
        if (r->progress) {
            curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
            curl_easy_setopt(e, CURLOPT_XFERINFODATA, r.get());
        }
        // No "Expect: 100-continue" round trip before a body, unless the caller asks for one.
        bool expectGiven = false;
        for (const auto& [k, v] : r->options.headers) {
            r->headers = curl_slist_append(r->headers, (k + ": " + v).c_str());
            expectGiven |= k.size() == 6 && curl_strnequal(k.c_str(), "Expect", 6);
        }
        // A header name with nothing after the colon tells curl to leave out the one it would add
        // itself.
        if (!expectGiven) r->headers = curl_slist_append(r->headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->headers);

        switch (r->kind) {
            case Kind::Form: {
                const std::string body = FormEncode(r->fields);
                // The size goes first because COPYPOSTFIELDS uses it to know how much to copy. The
                // copy is needed since `body` ends with this block.
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
                curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
                break;
            }
            case Kind::Multipart: {
                r->mime = curl_mime_init(e);
                for (const auto& [name, value] : r->fields) {
                    curl_mimepart* p = curl_mime_addpart(r->mime);
                    curl_mime_name(p, name.c_str());
                    curl_mime_data(p, value.data(), value.size());
                }
                // A part with a path is read from disk by curl during the transfer; one without is
                // copied from `bytes` now.
                for (const auto& f : r->files) {
                    curl_mimepart* p = curl_mime_addpart(r->mime);
                    curl_mime_name(p, f.name.c_str());
                    if (f.path.empty())
                        curl_mime_data(p, f.bytes.data(), f.bytes.size());
                    else if (curl_mime_filedata(p, f.path.c_str()) != CURLE_OK) {
                        Finish(std::move(r), CURLE_OK, "cannot read " + f.path);
                        return;
                    }
                    // Set after curl_mime_filedata, which would otherwise leave the local file's
                    // own name as the one sent.
                    curl_mime_filename(p, f.fileName.c_str());
                    curl_mime_type(p, f.contentType.c_str());
                }
                curl_easy_setopt(e, CURLOPT_MIMEPOST, r->mime);
                break;
            }
            case Kind::Get:
            case Kind::Download: curl_easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
        }
        curl_multi_add_handle(multi, e);
        // Keyed by the handle, because a finished transfer is reported by its handle. No callback
        // can run before this entry exists, as curl works inside curl_multi_perform on this same
        // thread.
        active.emplace(e, std::move(r));
    }

    // Builds the result, settles the file, recycles the handle and posts the completion.
    // `failure` overrides curl's outcome (cancelled, a local file problem).
    void Finish(std::unique_ptr<Request> r, CURLcode code, std::string failure) {
        HttpResult result;
        if (r->easy) curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &result.status);
        // The order decides which text wins: a given failure, then the reasons noted by OnData,
        // then curl's error, then the HTTP status. A transfer stopped for size thus reports the
        // limit and not curl's write error.
        if (!failure.empty()) {
            result.error = std::move(failure);
        } else if (r->tooLarge) {
            result.error = "the reply is larger than " + std::to_string(r->options.maxBodyBytes) + " bytes";
        } else if (r->writeFailed) {
            result.error = "cannot write " + r->filePath;
        } else if (code != CURLE_OK) {
            // The buffer usually holds more detail than the generic text, but curl may leave it
            // empty.
            result.error = r->errorText[0] ? std::string(r->errorText) : std::string(curl_easy_strerror(code));
        } else if (result.status < 200 || result.status >= 300) {
            result.error = "HTTP " + std::to_string(result.status);
        }
        result.body = std::move(r->body);
        // Closes the part file before the rename below. A download that got, say, a 404 wrote the
        // error page into that part file, so it is removed here and the result has no body.
        Release(*r, result.error.empty());
        if (r->kind == Kind::Download && result.error.empty()) {
            if (std::rename((r->filePath + ".part").c_str(), r->filePath.c_str()) != 0) {
                std::remove((r->filePath + ".part").c_str());
                result.error = "cannot save " + r->filePath;
            } else {
                result.filePath = r->filePath;
            }
        }
        Complete(*r, std::move(result));
    }

    // Frees the transfer's resources; a download's partial file is kept only for a success.
    void Release(Request& r, bool keepFile) {
        // The handle leaves the multi before its form and headers are freed, since curl may use
        // them until then. The pointers are cleared, so a second call finds nothing to free.
        if (r.easy) {
            curl_multi_remove_handle(multi, r.easy);
            if (pool.size() < kPooledHandles)
                pool.push_back(r.easy);
            else
                curl_easy_cleanup(r.easy);
            r.easy = nullptr;
        }
        if (r.mime) curl_mime_free(r.mime), r.mime = nullptr;
        if (r.headers) curl_slist_free_all(r.headers), r.headers = nullptr;
        if (r.file) {
            std::fclose(r.file);
            r.file = nullptr;
            if (!keepFile) std::remove((r.filePath + ".part").c_str());
        }
    }

    void Complete(Request& r, HttpResult result) {
        // Without a callback the outcome is dropped, though a successful download has still been
        // saved.
        if (!r.done) return;
        Inbox::Main().Post([alive = r.alive, done = std::move(r.done), result = std::move(result)] {
            if (*alive) done(result);
        });
    }

    std::mutex mutex;
    bool requireTls = false;  // SetTlsPolicy, under mutex
    std::string tlsCaFile;
    std::deque<std::unique_ptr<Request>> incoming;
    std::vector<RequestId> cancels;
    bool stopping = false;

    CURLM* multi = nullptr;
    std::thread worker;
    std::unordered_map<CURL*, std::unique_ptr<Request>> active;
    std::vector<CURL*> pool;
    std::atomic<RequestId> nextId{1};
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // read and cleared on the main thread
};

// ---- HttpClient ------------------------------------------------------------------------------

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

// Runs before impl_ is destroyed, so tasks already in the inbox, and those the worker posts while
// it is being joined, find the flag cleared.
HttpClient::~HttpClient() { *impl_->alive = false; }

HttpClient::RequestId HttpClient::PostForm(std::string url, HttpFields fields, Completion done, HttpOptions options) {
    auto r = std::make_unique<Request>();
    r->kind = Kind::Form;
    r->url = std::move(url);
    r->fields = std::move(fields);
    r->done = std::move(done);
    r->options = std::move(options);
    return impl_->Submit(std::move(r));
}

HttpClient::RequestId HttpClient::PostMultipart(std::string url, HttpFields fields, std::vector<HttpFilePart> files,
                                                Completion done, HttpOptions options) {
    auto r = std::make_unique<Request>();
    r->kind = Kind::Multipart;
    r->url = std::move(url);
    r->fields = std::move(fields);
    r->files = std::move(files);
    r->done = std::move(done);
    r->options = std::move(options);
    return impl_->Submit(std::move(r));
}

HttpClient::RequestId HttpClient::Get(std::string url, Completion done, Progress progress, HttpOptions options) {
    auto r = std::make_unique<Request>();
    r->kind = Kind::Get;
    r->url = std::move(url);
    r->done = std::move(done);
    r->progress = std::move(progress);
    r->options = std::move(options);
    return impl_->Submit(std::move(r));
}

HttpClient::RequestId HttpClient::Download(std::string url, std::string filePath, Completion done, Progress progress,
                                           HttpOptions options) {
    auto r = std::make_unique<Request>();
    r->kind = Kind::Download;
    r->url = std::move(url);
    r->filePath = std::move(filePath);
    r->done = std::move(done);
    r->progress = std::move(progress);
    r->options = std::move(options);
    return impl_->Submit(std::move(r));
}

void HttpClient::Cancel(RequestId id) { impl_->Cancel(id); }

void HttpClient::SetTlsPolicy(bool requireTls, std::string tlsCaFile) {
    // Submit reads the two values under the same mutex, so it does not see half of a change.
    std::lock_guard lock(impl_->mutex);
    impl_->requireTls = requireTls;
    impl_->tlsCaFile = std::move(tlsCaFile);
}

}  // namespace ludo
