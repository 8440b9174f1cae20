// The HTTP client against the server's route table: form and multipart posts decoded on the
// server, downloads with progress, and failures (closed port, time-out, cancel, 404).
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/http/HttpClient.h"
#include "tests/hub/HubFixture.h"

namespace ludo::testing {
namespace {

namespace fs = std::filesystem;
using server::HttpRequest;
using server::HttpResponse;

// Byte i is (i * 131) % 251, so the values run 0, 131, 11 and so on, and repeat after 251 bytes.
// Lost, doubled or shifted bytes therefore show up in a comparison, and the zero bytes among them
// catch code that stops at a NUL.
std::string Blob(size_t n) {
    std::string b(n, '\0');
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 131) % 251);
    return b;
}

// The sum depends on the order of the bytes: "ab" gives 97 * 31 + 98 = 3105 and "ba" gives 3135.
// Overflow wraps modulo 2^64, which is defined for unsigned types. Reading through unsigned char
// keeps bytes above 127 positive on platforms where char is signed.
uint64_t Checksum(const std::string& s) {
    uint64_t sum = 0;
    for (unsigned char c : s) sum = sum * 31 + c;
    return sum;
}

class HttpClientLoopback : public HubFixture {
protected:
    void SetUp() override {
        StartServerWithRoutes();
        // The process id and the test name keep runs at the same time from sharing a directory
        // that TearDown deletes.
        dir_ = fs::temp_directory_path() / ("ludo-http-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The client goes first, so the late answers below find no client waiting. The held
        // requests are answered while the server still exists, and the base class stops it
        // afterwards.
        client_.reset();
        std::vector<server::WebServer::Reply> held;
        {
            std::lock_guard lock(heldMutex_);
            // Moves the replies out under the lock and calls them after it is released, so no
            // reply runs while the mutex that the "/never" handler needs is held.
            held.swap(held_);
        }
        for (auto& r : held) r(HttpResponse::Text(200, "late"));
        HubFixture::TearDown();
        fs::remove_all(dir_);
    }

    void StartServerWithRoutes() {
        server_ = std::make_unique<server::WebServer>(FastOptions());
        // Echoes what the server decoded. The "q:" prefix tells query pairs from form fields, so a
        // test sees where each value arrived.
        server_->Route("POST", "/form", [](const HttpRequest& r) {
            std::string out;
            for (auto& [k, v] : r.query) out += "q:" + k + "=" + v + "\n";
            for (auto& [k, v] : r.form) out += k + "=" + v + "\n";
            return HttpResponse::Text(200, out);
        });
        // Reports the size and checksum of each file instead of its bytes, which lets a test
        // compare binary uploads as short text.
        server_->Route("POST", "/upload", [](const HttpRequest& r) {
            std::string out;
            for (auto& [k, v] : r.form) out += "field " + k + "=" + v + "\n";
            for (auto& f : r.files)
                out += "file " + f.name + " " + f.fileName + " " + f.contentType + " " + std::to_string(f.data.size()) + " " +
                       std::to_string(Checksum(f.data)) + "\n";
            return HttpResponse::Text(200, out);
        });
        server_->Route("GET", "/blob", [](const HttpRequest&) { return HttpResponse::Text(200, Blob(300000)); });
        // Answers from another thread, possibly after the handler has returned. The thread holds
        // its own copy of the reply for that reason.
        server_->RouteAsync("GET", "/later", [](HttpRequest, server::WebServer::Reply reply) {
            std::thread([reply] { reply(HttpResponse::Json(R"({"from":"another thread"})")); }).detach();
        });
        // Parks the reply, so the request stays open until TearDown answers it. The time-out,
        // cancel and destroyed-client tests rely on this.
        server_->RouteAsync("GET", "/never", [this](HttpRequest, server::WebServer::Reply reply) {
            std::lock_guard lock(heldMutex_);
            held_.push_back(reply);
        });
        auto port = server_->Start();
        ASSERT_TRUE(port.ok());
        port_ = *port;
    }

    std::string Http(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Runs a request and waits for its completion.
    HttpResult Await(const std::function<void(HttpClient::Completion)>& start) {
        std::optional<HttpResult> result;
        start([&](const HttpResult& r) { result = r; });
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. If the
        // wait gives up, the test is marked as failed and the caller gets an empty result.
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
        return result.value_or(HttpResult{});
    }

    std::unique_ptr<HttpClient> client_ = std::make_unique<HttpClient>();
    fs::path dir_;
    std::mutex heldMutex_;
    std::vector<server::WebServer::Reply> held_;
};

TEST_F(HttpClientLoopback, AFormPostArrivesDecodedIncludingReservedCharacters) {
    // Each reserved character would change the meaning if sent raw: "+" would become a space, "&"
    // would start a new field and "%" would open an escape. The empty value must arrive as a
    // field, not vanish.
    HttpFields fields{{"token", "a+b/c=&d%"}, {"name", "R\xC4\x81j Kumar"}, {"empty", ""}};
    // The doubled slash must still find the "/form" route, and the plus in the query must arrive
    // as a space.
    HttpResult r = Await([&](auto done) { client_->PostForm(Http("//form?x=1+2"), fields, done); });
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "q:x=1 2\ntoken=a+b/c=&d%\nname=R\xC4\x81j Kumar\nempty=\n");
}

TEST_F(HttpClientLoopback, AMultipartPostCarriesFieldsAndFilesFromBytesAndFromDisk) {
    // The explicit length is needed because a string built from the bare literal would stop at the
    // first NUL. The 25 bytes are the 24 written ones and the literal's closing NUL. The text
    // after the line break looks like a delimiter and must stay data.
    const std::string front = std::string("\x89PNG\r\n--boundary?\r\n\0\0end", 25);
    const std::string back = Blob(100000);
    const fs::path backPath = dir_ / "back.jpg";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the upload reads it.
    std::ofstream(backPath, std::ios::binary).write(back.data(), static_cast<std::streamsize>(back.size()));

    // The first part carries its bytes and an empty path, the second a path and no bytes.
    std::vector<HttpFilePart> files{{"front", "front.png", "image/png", front, ""},
                                    {"back", "back.jpg", "image/jpeg", "", backPath.string()}};
    HttpResult r = Await([&](auto done) { client_->PostMultipart(Http("/upload"), {{"UserId", "42"}}, files, done); });
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.body, "field UserId=42\n"
                      "file front front.png image/png 25 " + std::to_string(Checksum(front)) + "\n"
                      "file back back.jpg image/jpeg 100000 " + std::to_string(Checksum(back)) + "\n");
}

TEST_F(HttpClientLoopback, DownloadsReportProgressOnTheMainThreadAndLeaveAFileOnlyOnSuccess) {
    std::vector<std::pair<int64_t, int64_t>> progress;
    bool offMainThread = false;
    const auto mainThread = std::this_thread::get_id();
    HttpResult mem = Await([&](auto done) {
        client_->Get(Http("/blob"), done, [&](int64_t got, int64_t total) {
            progress.emplace_back(got, total);
            offMainThread |= std::this_thread::get_id() != mainThread;
        });
    });
    ASSERT_TRUE(mem.Ok()) << mem.error;
    EXPECT_EQ(mem.body, Blob(300000));
    ASSERT_FALSE(progress.empty());
    EXPECT_FALSE(offMainThread);
    // Bounds the received count by the body's 300000 bytes; the reported total is not checked.
    for (auto& [got, total] : progress) EXPECT_LE(got, 300000);

    const fs::path file = dir_ / "pic.bin";
    HttpResult saved = Await([&](auto done) { client_->Download(Http("/blob"), file.string(), done); });
    ASSERT_TRUE(saved.Ok()) << saved.error;
    EXPECT_EQ(saved.filePath, file.string());
    EXPECT_EQ(fs::file_size(file), 300000u);
    EXPECT_FALSE(fs::exists(file.string() + ".part"));

    const fs::path missing = dir_ / "missing.bin";
    // The server does answer here, so the status is 404, yet the client still reports an error and
    // leaves neither the target nor a ".part" file.
    HttpResult notFound = Await([&](auto done) { client_->Download(Http("/nothing"), missing.string(), done); });
    EXPECT_EQ(notFound.status, 404);
    EXPECT_EQ(notFound.error, "HTTP 404");
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(missing.string() + ".part"));
}

TEST_F(HttpClientLoopback, FailuresReachTheCompletionWithAReason) {
    uint16_t closedPort = 0;
    {
        // Starting a server and destroying it at the end of the block yields a port number on
        // which that server no longer listens.
        server::WebServer gone;
        closedPort = gone.Start().value_or(0);
    }
    HttpResult refused = Await([&](auto done) {
        client_->PostForm("http://127.0.0.1:" + std::to_string(closedPort) + "/form", {{"a", "b"}}, done);
    });
    // Status 0 means that no HTTP answer arrived, unlike the 404 above, which has both a status
    // and an error.
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.empty());

    HttpOptions quick;
    quick.timeoutSeconds = 0.3;
    HttpResult timedOut = Await([&](auto done) { client_->Get(Http("/never"), done, {}, quick); });
    EXPECT_NE(timedOut.error.find("timed out"), std::string::npos) << timedOut.error;

    HttpResult cancelled = Await([&](auto done) {
        // Cancels right after the request was issued; the completion must still run, or Await
        // would wait in vain.
        auto id = client_->Get(Http("/never"), done);
        client_->Cancel(id);
    });
    EXPECT_EQ(cancelled.error, "cancelled");

    HttpOptions small;
    // This is the client's own limit: the 300000-byte blob passes it, while the server sends it
    // without complaint.
    small.maxBodyBytes = 1000;
    HttpResult tooBig = Await([&](auto done) { client_->Get(Http("/blob"), done, {}, small); });
    EXPECT_NE(tooBig.error.find("larger than"), std::string::npos) << tooBig.error;
}

TEST_F(HttpClientLoopback, TheRouteTableAnswersWrongMethodsUnknownPathsAndAsyncRoutes) {
    // "/form" is registered for POST alone, so a GET gets 405 for a known path, while an unknown
    // path gets 404.
    struct Case {
        std::string path;
        long status;
    } cases[] = {{"/form", 405}, {"/nowhere", 404}, {"/later", 200}};
    for (const auto& k : cases) {
        HttpResult r = Await([&](auto done) { client_->Get(Http(k.path), done); });
        EXPECT_EQ(r.status, k.status) << k.path;
    }
    HttpResult r = Await([&](auto done) { client_->Get(Http("/later"), done); });
    EXPECT_EQ(r.body, R"({"from":"another thread"})");
}

TEST_F(HttpClientLoopback, ABodyOverTheServerLimitIsRefusedWith413) {
    // Uses a second server because the limit is passed at construction. With "blob=" in front, the
    // bodies are 5005 and 505 bytes, one on each side of 1000. The second post also shows that the
    // server still works after a refusal.
    server::ServerOptions o;
    o.maxBodyBytes = 1000;
    server::WebServer small(o);
    small.Route("POST", "/form", [](const HttpRequest&) { return HttpResponse::Text(200, "taken"); });
    const uint16_t port = small.Start().value_or(0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/form";
    HttpResult big = Await([&](auto done) { client_->PostForm(url, {{"blob", std::string(5000, 'x')}}, done); });
    EXPECT_EQ(big.status, 413);
    HttpResult fits = Await([&](auto done) { client_->PostForm(url, {{"blob", std::string(500, 'x')}}, done); });
    EXPECT_EQ(fits.status, 200);
}

TEST_F(HttpClientLoopback, NoCompletionRunsAfterTheClientIsGone) {
    bool called = false;
    client_->Get(Http("/never"), [&](const HttpResult&) { called = true; });
    client_.reset();
    // Keeps the loop running after the client is destroyed, so a completion that was still queued
    // would get its chance to run and be noticed.
    RunFor(0.1);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace ludo::testing
