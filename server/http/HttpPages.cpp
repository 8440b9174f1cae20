/*
 * Builds the plain HTML pages and holds helpers that the HTTP route handlers share. Text passes
 * through HtmlEscape and then HtmlPage, which puts it into one common frame with its headers. The
 * ledger, team, terms and privacy handlers need only the configuration and answer directly, while
 * the rules page reads storage and is therefore posted to the worker side. Handlers and queued
 * jobs hold the environment by shared pointer, so it outlives the registration call.
 */
#include "server/http/HttpPages.h"

#include <chrono>

#include "server/ServerConfig.h"
#include "server/http/HttpApi.h"
#include "server/hub/WebServer.h"
#include "server/storage/Storage.h"

namespace ludo::server {

namespace http_api {

// An injected clock takes precedence; otherwise the system clock is cut down to whole Unix
// seconds.
std::int64_t Now(const HttpApiEnv& env) {
    if (env.now) return env.now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Without a log callback the text is dropped, so callers need no check of their own.
void Log(const HttpApiEnv& env, std::string_view text) {
    if (env.log) env.log(text);
}

// The request and reply are moved into the queued job because the route handler may return before
// the job runs. The job's own copy of the shared pointer keeps the environment alive until then.
void Offload(const std::shared_ptr<const HttpApiEnv>& env, HttpRequest request, std::function<void(HttpResponse)> reply,
             void (*work)(const HttpApiEnv&, const HttpRequest&, const std::function<void(HttpResponse)>&)) {
    env->post([env, request = std::move(request), reply = std::move(reply), work] {
        try {
            work(*env, request, reply);
        } catch (const std::exception& e) {
            // The exception text goes only to the log; the client gets a fixed message.
            Log(*env, std::string("http: a handler failed: ") + e.what());
            reply(HttpResponse::Text(500, "Internal server error."));
        }
    });
}

}  // namespace http_api

// Title and brand are escaped here, but bodyHtml is inserted as it stands, so a caller must escape
// every piece of outside text it puts there.
HttpResponse HtmlPage(const HttpApiEnv& env, std::string_view title, const std::string& bodyHtml) {
    const std::string brand = HtmlEscape(env.config->Contact.BrandName);
    HttpResponse r;
    r.contentType = "text/html; charset=utf-8";
    r.body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
             "<title>" + HtmlEscape(title) + " - " + brand + "</title>"
             "<style>body{font-family:sans-serif;margin:1.5em;line-height:1.5}h1{font-size:1.4em}</style>"
             "</head><body><h1>" + HtmlEscape(title) + "</h1>\n" + bodyHtml + "\n</body></html>\n";
    // The policy blocks scripts, images and other loads. Inline styles must stay allowed for the
    // style block above and for the style attribute of the payment banner. Form posts are not
    // governed by default-src, so the payment form still works.
    r.headers.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    return r;
}

namespace {

HttpResponse Page(const HttpApiEnv& env, std::string_view title, const std::string& bodyHtml) {
    return HtmlPage(env, title, bodyHtml);
}

// Escapes the whole text, so markup passed in would show up as literal characters.
std::string Paragraph(std::string_view text) { return "<p>" + HtmlEscape(text) + "</p>"; }

HttpResponse Ledger(const HttpApiEnv& env) {
    return Page(env, "Ledger",
                Paragraph("Your coin ledger lists every deposit, stake, prize, bonus and withdrawal of your account.") +
                    Paragraph("Open the wallet in the app, signed in, to see your own entries."));
}

HttpResponse Team(const HttpApiEnv& env) {
    return Page(env, "Team Info",
                Paragraph("Share your referral code with friends: every friend who registers with it joins your team "
                          "and earns you points on the referral leaderboard.") +
                    Paragraph("Your team members and points are shown in the app's leaderboard, signed in."));
}

HttpResponse Terms(const HttpApiEnv& env) {
    return Page(env, "Terms and Conditions",
                Paragraph("Play fair: one account per person, no automated play, no collusion. Stakes and prizes are "
                          "shown before a match starts and are settled by the game server.") +
                    Paragraph("Contact: " + env.config->Contact.SupportContact));
}

HttpResponse Privacy(const HttpApiEnv& env) {
    return Page(env, "Privacy Policy",
                Paragraph("We keep your mobile number, profile, game history, wallet records and KYC documents to run "
                          "your account, and share them with no one except where the law requires it.") +
                    Paragraph("Contact: " + env.config->Contact.SupportContact));
}

// Runs on the worker side because it reads storage. A storage error is logged in detail but
// answered with a general 500 text.
void Rules(const HttpApiEnv& env, const WebServer::Reply& reply) {
    auto rules = env.storage->ListGameRules();
    if (!rules) {
        if (env.log) env.log("http: rules: " + rules.error());
        return reply(HttpResponse::Text(500, "The rules could not be read."));
    }
    std::string body;
    for (const auto& r : *rules) body += "<h2>" + HtmlEscape(r.GameMode) + "</h2>" + Paragraph(r.GameRules);
    // An empty rule list is not an error; the page then shows a placeholder.
    if (body.empty()) body = Paragraph("The rules will be published soon.");
    reply(Page(env, "Game Rules", body));
}

}  // namespace

// Works in a single pass over the input, so the ampersands it writes are not escaped again: a<b &
// c becomes a&lt;b &amp; c. Quotes are covered too, which lets the result stand inside a quoted
// attribute value.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

void RegisterHttpPages(WebServer& server, std::shared_ptr<const HttpApiEnv> env) {
    // The app builds these addresses with and without the trailing slash.
    for (const char* path : {"/user/ledger", "/user/ledger/"})
        server.Route("GET", path, [env](const HttpRequest&) { return Ledger(*env); });
    for (const char* path : {"/user/team", "/user/team/"})
        server.Route("GET", path, [env](const HttpRequest&) { return Team(*env); });
    server.Route("GET", "/terms", [env](const HttpRequest&) { return Terms(*env); });
    server.Route("GET", "/privacy", [env](const HttpRequest&) { return Privacy(*env); });
    // This route is asynchronous, unlike the others here, so the storage read does not hold up an
    // IO thread.
    server.RouteAsync("GET", "/rules", [env](HttpRequest, WebServer::Reply reply) {
        env->post([env, reply = std::move(reply)] { Rules(*env, reply); });
    });
}

}  // namespace ludo::server
