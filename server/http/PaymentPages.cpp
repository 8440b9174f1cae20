// Paying for a coin plan. The shop opens a plan's PaymentUrl followed by the user id
// ("{BaseUrl}pay/?plan=2&userid=" by default) in the app's browser.
//
//   GET  /pay/?plan=ID&userid=N   development: the simulated payment page, marked as such, with a
//                                 "Pay" form carrying a payment id made for this page view
//   POST /pay/                    development: the form's submit; credits the plan once per id
//   POST /api/payment/callback    production: the provider's signed notice (README "Payments")
//
// Either way a plan is credited by Storage::CreditPurchase, which takes each payment id once:
// a second submit of the same page, or a provider's retry, credits nothing.
#include <algorithm>
#include <chrono>

#include "core/crypto/Hash.h"
#include "core/crypto/Random.h"
#include "core/json/Json.h"
#include "core/wire/HttpRecords.h"
#include "server/ServerConfig.h"
#include "server/http/HttpApi.h"
#include "server/http/HttpPages.h"
#include "server/hub/WebServer.h"
#include "server/rpc/Validation.h"
#include "server/storage/Storage.h"

namespace ludo::server {

namespace {

using Env = std::shared_ptr<const HttpApiEnv>;
using http_api::Log;
using http_api::Now;
using http_api::Offload;

// A missing field and a blank one both come out as an empty string, so the handlers check only the
// text and never a null pointer.
std::string Value(const std::string* text) { return text ? Trimmed(*text) : std::string(); }

// A payment id: 8-64 of letters, digits, '-' and '_' (ours are 32 hex digits).
bool IsPaymentId(std::string_view id) {
    if (id.size() < 8 || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
}

// A stored plan together with its price and coin texts parsed into amounts, so that later steps
// calculate with numbers.
struct Plan {
    PlanModel model;
    Paise price = 0;
    Paise coins = 0;
};

// The stored plan of that id with its amounts, or nothing.
Result<std::optional<Plan>> FindPlan(const HttpApiEnv& env, std::string_view planId) {
    // The result has two levels: an error means storage could not be read, while an empty optional
    // means there is no usable plan. Callers must check both before using the plan.
    auto plans = env.storage->ListShopPlans();
    if (!plans) return Error{plans.error()};
    for (const auto& p : *plans) {
        if (p.Id != planId) continue;
        auto price = ParseRupeeText(p.Price);
        // A plan without a coin text gives as many coins as it costs.
        auto coins = ParseRupeeText(p.Coin.empty() ? p.Price : p.Coin);
        // A plan whose amounts cannot be parsed is treated as if it did not exist, so it can be
        // neither shown nor credited.
        if (!price || !coins) return std::optional<Plan>{};
        return std::optional<Plan>{Plan{p, *price, *coins}};
    }
    return std::optional<Plan>{};
}

// The outcomes of a credit attempt. AlreadyDone is kept apart from the failures because the
// payment itself was honoured earlier.
enum class Credit { Done, AlreadyDone, NoUser, Failed };

// The price goes to the deposit coins; coins beyond the price are the plan's bonus.
Credit CreditPlan(const HttpApiEnv& env, const Plan& plan, const std::string& userId, const std::string& paymentId,
                  std::string_view source) {
    PurchaseRecord purchase;
    purchase.PaymentId = paymentId;
    purchase.UserId = userId;
    purchase.PlanId = plan.model.Id;
    // Taking the smaller amount keeps Extra from going negative. With price 10000 and coins 12000,
    // Price is 10000 and Extra 2000; with price 10000 and coins 8000, Price is 8000 and Extra 0.
    purchase.Price = std::min(plan.price, plan.coins);
    purchase.Extra = plan.coins - purchase.Price;
    purchase.Source = std::string(source);
    purchase.Now = Now(env);
    auto done = env.storage->CreditPurchase(purchase);
    if (!done) {
        Log(env, "http: payment: " + done.error());
        return Credit::Failed;
    }
    // This must be tested before accepted(), or a repeated payment would be reported as a missing
    // user.
    if (done->refusal == StorageRefusal::AlreadyDone) return Credit::AlreadyDone;
    // Any other refusal by the storage is reported as NoUser.
    if (!done->accepted()) return Credit::NoUser;
    Log(env, "http: payment " + paymentId + " credited plan " + plan.model.Id + " to user " + userId + " (" +
                 std::string(source) + ")");
    return Credit::Done;
}

// ---- the simulated page ----------------------------------------------------------------------

const char* const kSimulatedBanner =
    "<p style=\"background:#b00020;color:#fff;padding:.6em;font-weight:bold\">SIMULATED PAYMENT PAGE &mdash; "
    "development back end only. No money is charged; pressing Pay adds the coins at once.</p>";

// Builds the short result pages of the simulated payment, each under the warning banner. The text
// is escaped here, so callers pass it plain.
HttpResponse Message(const HttpApiEnv& env, int status, std::string_view title, std::string_view text) {
    HttpResponse r = HtmlPage(env, title, std::string(kSimulatedBanner) + "<p>" + HtmlEscape(text) + "</p>");
    r.status = status;
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

// Shows the plan and a form whose hidden fields carry all that SubmitPaymentPage needs; nothing is
// stored for a page view. Opening the page credits nothing, it only creates a new payment id.
void ShowPaymentPage(const HttpApiEnv& env, const HttpRequest& request, const WebServer::Reply& reply) {
    const std::string planId = Value(request.Query("plan"));
    const std::string userId = Value(request.Query("userid"));
    auto plan = FindPlan(env, planId);
    if (!plan) {
        Log(env, "http: payment page: " + plan.error());
        return reply(Message(env, 500, "Payment", "Something went wrong! Please try again."));
    }
    // The outer result was checked above; this tests the inner optional. An account number must be
    // 1 to 18 digits before storage is asked for it.
    if (!*plan || !IsDigits(userId, 1, 18)) return reply(Message(env, 404, "Payment", "No such plan or user."));
    auto user = env.storage->FindUserById(userId);
    if (!user || !*user) return reply(Message(env, 404, "Payment", "No such plan or user."));
    // The id belongs to this page view. Submitting the same form twice sends the same id and
    // credits once, while reloading the page gives a new id and so allows a new purchase.
    auto paymentId = RandomHex(16);
    if (!paymentId) return reply(Message(env, 500, "Payment", "Something went wrong! Please try again."));
    const PlanModel& p = (*plan)->model;
    std::string body = kSimulatedBanner;
    body += "<p><b>" + HtmlEscape(p.PlanName) + "</b>: " + HtmlEscape(p.Descr) + "</p>";
    body += "<p>Price: Rs. " + HtmlEscape(p.Price) + "<br>Coins: " + HtmlEscape(p.Coin) + "<br>Account: " +
            HtmlEscape(userId) + "</p>";
    // The form carries the plan id but no amount, so the submit handler must read the price and
    // coins from storage again.
    body += "<form method=\"post\" action=\"/pay/\">"
            "<input type=\"hidden\" name=\"plan\" value=\"" + HtmlEscape(p.Id) + "\">"
            "<input type=\"hidden\" name=\"userid\" value=\"" + HtmlEscape(userId) + "\">"
            "<input type=\"hidden\" name=\"paymentid\" value=\"" + *paymentId + "\">"
            "<button type=\"submit\" name=\"pay\" value=\"Pay\">Pay</button></form>";
    HttpResponse r = HtmlPage(env, "Payment", body);
    // A cached copy would bring back an old payment id, and paying with it again would add
    // nothing.
    r.headers.emplace_back("Cache-Control", "no-store");
    reply(std::move(r));
}

// Credits the plan named in the form. Both ids are checked for their form before storage is used,
// and the plan is looked up anew. Whether the user exists is left to CreditPurchase, whose refusal
// comes back as NoUser.
void SubmitPaymentPage(const HttpApiEnv& env, const HttpRequest& request, const WebServer::Reply& reply) {
    const std::string planId = Value(request.Form("plan"));
    const std::string userId = Value(request.Form("userid"));
    const std::string paymentId = Value(request.Form("paymentid"));
    if (!IsDigits(userId, 1, 18) || !IsPaymentId(paymentId))
        return reply(Message(env, 400, "Payment", "The payment form is incomplete."));
    auto plan = FindPlan(env, planId);
    if (!plan) return reply(Message(env, 500, "Payment", "Something went wrong! Please try again."));
    if (!*plan) return reply(Message(env, 404, "Payment", "No such plan or user."));
    switch (CreditPlan(env, **plan, userId, paymentId, "simulated")) {
        case Credit::Done:
            return reply(Message(env, 200, "Payment successful",
                                 "Payment successful! " + (*plan)->model.Coin + " coins were added. Close this page "
                                 "to return to the game."));
        // Pressing Pay twice ends here with status 200, since the first submit already added the
        // coins.
        case Credit::AlreadyDone:
            return reply(Message(env, 200, "Payment", "This payment was completed before; nothing more was added."));
        case Credit::NoUser: return reply(Message(env, 404, "Payment", "No such plan or user."));
        // Leaves the switch for the general 500 reply below.
        case Credit::Failed: break;
    }
    reply(Message(env, 500, "Payment", "Something went wrong! Please try again."));
}

// ---- the provider's callback -------------------------------------------------------------------

HttpResponse CallbackReply(bool status, std::string_view message) {
    RpcResponseModel r;
    r.Method = "payment/callback";
    r.Status = status;
    r.Message = std::string(message);
    return HttpResponse::Json(json::ToJsonText(r));
}

// Unequal lengths return early, which reveals only the length, and that is fixed at 64 characters
// for an SHA-256 value in hex.
bool SameText(std::string_view a, std::string_view b) {
    // Constant time for equal lengths, so the signature cannot be found byte by byte.
    if (a.size() != b.size()) return false;
    // Every differing bit stays set in diff, so the loop runs to the end wherever the first
    // difference lies. For example, 'a' against 'b' leaves 3, and later equal characters cannot
    // clear it.
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Checks run in a fixed order: secret, signature, field formats, status, then plan and amount.
// Nothing in the notice is acted on until its signature has matched, and only a successful payment
// of the exact plan price reaches CreditPlan.
void PaymentCallback(const HttpApiEnv& env, const HttpRequest& request, const WebServer::Reply& reply) {
    const std::string& secret = env.config->Payments.CallbackSecret;
    // Without a configured secret no signature could prove where a notice came from, so every
    // callback is refused.
    if (secret.empty()) return reply(CallbackReply(false, "Payments are not configured."));
    const std::string paymentId = Value(request.Form("PaymentId"));
    const std::string userId = Value(request.Form("UserId"));
    const std::string planId = Value(request.Form("PlanId"));
    const std::string amount = Value(request.Form("Amount"));
    const std::string status = Value(request.Form("Status"));
    // Lower-casing lets a provider send its hex digits in either case.
    const std::string signature = ToLower(Value(request.Form("Signature")));
    // The signature is computed over the trimmed values, the same ones used below, so what was
    // verified is exactly what gets credited.
    const std::string expected = HmacSha256Hex(secret, PaymentSignedText(paymentId, userId, planId, amount, status));
    if (!SameText(signature, expected)) {
        Log(env, "http: refused a payment callback with a wrong signature");
        return reply(CallbackReply(false, "Invalid signature."));
    }
    if (!IsPaymentId(paymentId) || !IsDigits(userId, 1, 18)) return reply(CallbackReply(false, "Invalid payment."));
    // A genuine notice of another status is acknowledged with Status true, although no coins are
    // added.
    if (!EqualsIgnoreCase(status, "success")) return reply(CallbackReply(true, "Noted; nothing credited."));
    auto plan = FindPlan(env, planId);
    if (!plan) return reply(CallbackReply(false, "Something went wrong! Please try again."));
    auto paid = ParseRupeeText(amount);
    // The parsed amounts are compared rather than their texts. A signed notice for a different sum
    // than the plan's current price is refused.
    if (!*plan || !paid || *paid != (*plan)->price) return reply(CallbackReply(false, "Amount and plan do not match."));
    switch (CreditPlan(env, **plan, userId, paymentId, "provider")) {
        case Credit::Done: return reply(CallbackReply(true, "Credited."));
        // A provider's retry is answered as a success, because the coins were added by the earlier
        // notice.
        case Credit::AlreadyDone: return reply(CallbackReply(true, "Already credited."));
        case Credit::NoUser: return reply(CallbackReply(false, "No such user."));
        case Credit::Failed: break;
    }
    reply(CallbackReply(false, "Something went wrong! Please try again."));
}

}  // namespace

// The field order and the separator are part of the agreement with the provider; changing either
// makes its signatures fail. Payment abcd1234 of user 42 for plan 2 gives
// abcd1234|42|2|100|success.
std::string PaymentSignedText(std::string_view paymentId, std::string_view userId, std::string_view planId,
                              std::string_view amount, std::string_view status) {
    std::string text;
    for (std::string_view part : {paymentId, userId, planId, amount, status}) {
        if (!text.empty()) text += '|';
        text += part;
    }
    return text;
}

void RegisterPaymentRoutes(WebServer& server, std::shared_ptr<const HttpApiEnv> env) {
    // The setting is read once, at registration. When it is off, the simulated routes are not
    // added at all.
    if (env->config->Payments.SimulatedPage) {
        for (const char* path : {"/pay", "/pay/"}) {
            server.RouteAsync("GET", path, [env](HttpRequest r, WebServer::Reply reply) {
                Offload(env, std::move(r), std::move(reply), ShowPaymentPage);
            });
            server.RouteAsync("POST", path, [env](HttpRequest r, WebServer::Reply reply) {
                Offload(env, std::move(r), std::move(reply), SubmitPaymentPage);
            });
        }
    }
    // Registered whatever the settings are; without a secret the handler itself refuses.
    server.RouteAsync("POST", "/api/payment/callback", [env](HttpRequest r, WebServer::Reply reply) {
        Offload(env, std::move(r), std::move(reply), PaymentCallback);
    });
}

}  // namespace ludo::server
