#pragma once
// The plain web pages the app opens in its browser: the ledger and team pages of the profile,
// the game rules, the terms and the privacy policy. They are static pages (the rules come from
// the store): a page address carries only a user id, which proves nothing, so no page shows
// account data.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ludo::server {

struct HttpApiEnv;
struct HttpRequest;
struct HttpResponse;
class WebServer;

// What the route files share: the environment's clock (Unix seconds) and log, and running a
// handler on the worker side, where a throw becomes a failed reply, never a lost request.
namespace http_api {
std::int64_t Now(const HttpApiEnv& env);
void Log(const HttpApiEnv& env, std::string_view text);
void Offload(const std::shared_ptr<const HttpApiEnv>& env, HttpRequest request,
             std::function<void(HttpResponse)> reply,
             void (*work)(const HttpApiEnv&, const HttpRequest&, const std::function<void(HttpResponse)>&));
}  // namespace http_api

void RegisterHttpPages(WebServer& server, std::shared_ptr<const HttpApiEnv> env);
// The payment page and the provider's callback (PaymentPages.cpp).
void RegisterPaymentRoutes(WebServer& server, std::shared_ptr<const HttpApiEnv> env);

// What a provider signs for the payment callback: the five fields joined by '|'
// (PaymentId|UserId|PlanId|Amount|Status); the Signature is its HMAC-SHA256 in hex.
std::string PaymentSignedText(std::string_view paymentId, std::string_view userId, std::string_view planId,
                              std::string_view amount, std::string_view status);
// A page of this site: the title as heading, `bodyHtml` (already escaped) below it.
HttpResponse HtmlPage(const HttpApiEnv& env, std::string_view title, const std::string& bodyHtml);

// Text made safe to stand in HTML (& < > " ').
std::string HtmlEscape(std::string_view text);

}  // namespace ludo::server
