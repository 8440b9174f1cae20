#pragma once
// The plain web pages the app opens in its browser: the ledger and team pages of the profile,
// the game rules, the terms and the privacy policy. They are static pages (the rules come from
// the store): a page address carries only a user id, which proves nothing, so no page shows
// account data.
#include <memory>
#include <string>
#include <string_view>

namespace ludo::server {

struct HttpApiEnv;
class WebServer;

void RegisterHttpPages(WebServer& server, std::shared_ptr<const HttpApiEnv> env);

// Text made safe to stand in HTML (& < > " ').
std::string HtmlEscape(std::string_view text);

}  // namespace ludo::server
