/*
 * Builds the request targets and invocation frames that a hub client sends, and turns the server's
 * replies and frames into structs. A HubUrl gives each target its path prefix, and SessionKeys
 * carries what later requests need from earlier answers. The negotiate reply yields the connection
 * token, which the connect, reconnect, start and abort targets then carry. Persistent frames yield
 * the message id and groups token that the reconnect target adds. JSON parsing runs with
 * exceptions off, so malformed text comes back as an error Result.
 */
#include "platform/hub/HubProtocol.h"

#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "core/text/Case.h"
#include "core/text/JsonStringLiteral.h"

namespace ludo::hub {

namespace {

using Json = nlohmann::json;

// Relies on HubUrl::Parse having removed trailing slashes: "/signalr" with "negotiate" gives
// "/signalr/negotiate", and an empty path gives "/negotiate".
std::string Base(const HubUrl& url, std::string_view command) {
    std::string out = url.path.empty() ? std::string() : url.path;
    out += '/';
    out += command;
    return out;
}

// The flag chooses the separator and is then cleared, so one variable must run through all the
// calls that build a target. The name is written unencoded and has to be URL-safe already.
void AddParam(std::string& target, std::string_view name, std::string_view value, bool& first) {
    target += first ? '?' : '&';
    first = false;
    target += name;
    target += '=';
    target += UrlEncode(value);
}

// Reads "1.5" / "2.0" as major*100+minor; nothing when it is not a version.
std::optional<int> VersionNumber(std::string_view v) {
    int major = 0, minor = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), major);
    // The end test comes before *r.ptr is read, so "2" is rejected without reading past the view.
    // A major part too large for int is rejected through ec.
    if (r.ec != std::errc() || r.ptr == v.data() + v.size() || *r.ptr != '.') return std::nullopt;
    auto r2 = std::from_chars(r.ptr + 1, v.data() + v.size(), minor);
    if (r2.ec != std::errc() || r2.ptr != v.data() + v.size()) return std::nullopt;
    // The minor part counts as a whole number, not a decimal fraction: "2.1" gives 201 and "1.10"
    // gives 110.
    return major * 100 + minor;
}

// A string is moved out, so the caller must not read that value again. Other kinds become compact
// JSON text, such as true or {"a":1}.
std::string ArgText(Json& value) {
    if (value.is_string()) return std::move(value.get_ref<std::string&>());
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string HubUrl::HostHeader() const { return port.empty() ? host : host + ":" + port; }

Result<HubUrl> HubUrl::Parse(std::string_view url) {
    HubUrl u;
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return MakeError("the hub address has no scheme: " + std::string(url));
    u.scheme = ToLower(url.substr(0, schemeEnd));
    if (u.scheme == "https" || u.scheme == "wss")
        u.secure = true;
    else if (u.scheme != "http" && u.scheme != "ws")
        return MakeError("the hub address has an unknown scheme: " + u.scheme);
    std::string_view rest = url.substr(schemeEnd + 3);
    size_t pathStart = rest.find('/');
    std::string_view authority = rest.substr(0, pathStart);
    // Without a '/', pathStart is npos. The substr above accepts that as a length and takes
    // everything, but as a start position it would throw, hence the test.
    std::string_view path = pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart);
    // The target builders append a query of their own, so the address's query or fragment must not
    // stay in the path.
    if (size_t q = path.find_first_of("?#"); q != std::string_view::npos) path = path.substr(0, q);
    if (authority.empty()) return MakeError("the hub address has no host");
    if (authority.front() == '[') {  // IPv6 literal
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return MakeError("the hub address has a bad IPv6 host");
        u.host = std::string(authority.substr(1, close - 1));
        // After the closing bracket there may be nothing, or a ':' and the port. The colons inside
        // the brackets belong to the host, which is why this form is split apart from the ordinary
        // one.
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return MakeError("the hub address has a bad port");
            u.port = std::string(authority.substr(close + 2));
        }
    } else {
        // With no colon, rfind returns npos and substr takes the whole authority as the host.
        size_t colon = authority.rfind(':');
        u.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) u.port = std::string(authority.substr(colon + 1));
    }
    if (u.host.empty()) return MakeError("the hub address has no host");
    // An empty port, as in "host:", passes the loop and is treated by HostHeader as no port. The
    // cast is needed because isdigit is undefined for negative char values.
    for (char c : u.port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return MakeError("the hub address has a bad port");
    // Base adds its own '/', so all trailing ones are removed and a path of "/" becomes empty.
    u.path = std::string(path);
    while (!u.path.empty() && u.path.back() == '/') u.path.pop_back();
    return u;
}

std::string ConnectionData(std::string_view hubName) {
    // The doubled inner braces form a key and value pair, which the library turns into an object;
    // Json::array keeps the outer level an array even with one element.
    Json data = Json::array({Json{{"name", ToLower(hubName)}}});
    return data.dump();
}

// This request comes before a connection token exists, so it reads just the hub name from keys.
std::string NegotiateTarget(const HubUrl& url, const SessionKeys& keys) {
    std::string t = Base(url, "negotiate");
    bool first = true;
    AddParam(t, "clientProtocol", kClientProtocol, first);
    AddParam(t, "connectionData", ConnectionData(keys.hubName), first);
    return t;
}

// The token from the negotiate reply must already be in keys; an empty one would still be written
// as an empty parameter.
std::string ConnectTarget(const HubUrl& url, const SessionKeys& keys, int tid) {
    std::string t = Base(url, "connect");
    bool first = true;
    AddParam(t, "transport", "webSockets", first);
    AddParam(t, "clientProtocol", kClientProtocol, first);
    AddParam(t, "connectionToken", keys.connectionToken, first);
    AddParam(t, "connectionData", ConnectionData(keys.hubName), first);
    AddParam(t, "tid", std::to_string(tid), first);
    return t;
}

// Takes the connect parameters and adds the last message id and groups token, with which the
// server can resume the message stream and the group memberships. Each is omitted while empty, as
// when no frame has delivered one yet.
std::string ReconnectTarget(const HubUrl& url, const SessionKeys& keys, int tid) {
    std::string t = Base(url, "reconnect");
    bool first = true;
    AddParam(t, "transport", "webSockets", first);
    if (!keys.messageId.empty()) AddParam(t, "messageId", keys.messageId, first);
    if (!keys.groupsToken.empty()) AddParam(t, "groupsToken", keys.groupsToken, first);
    AddParam(t, "clientProtocol", kClientProtocol, first);
    AddParam(t, "connectionToken", keys.connectionToken, first);
    AddParam(t, "connectionData", ConnectionData(keys.hubName), first);
    AddParam(t, "tid", std::to_string(tid), first);
    return t;
}

// The start and abort requests differ in the command alone; unlike connect and reconnect, they
// carry no tid.
static std::string PlainTarget(std::string_view command, const HubUrl& url, const SessionKeys& keys) {
    std::string t = Base(url, command);
    bool first = true;
    AddParam(t, "transport", "webSockets", first);
    AddParam(t, "clientProtocol", kClientProtocol, first);
    AddParam(t, "connectionToken", keys.connectionToken, first);
    AddParam(t, "connectionData", ConnectionData(keys.hubName), first);
    return t;
}

std::string StartTarget(const HubUrl& url, const SessionKeys& keys) { return PlainTarget("start", url, keys); }
std::string AbortTarget(const HubUrl& url, const SessionKeys& keys) { return PlainTarget("abort", url, keys); }

Result<NegotiateReply> ParseNegotiateReply(std::string_view body) {
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return MakeError("the negotiate reply is not a JSON object");
    // Tested before the token so that a Core server gets this specific message and not the one
    // about an absent connection token.
    if (j.contains("availableTransports"))
        return MakeError(
            "Detected a connection attempt to an ASP.NET Core SignalR Server. This client only supports connecting "
            "to an ASP.NET SignalR Server.");
    if (auto e = j.find("Error"); e != j.end() && e->is_string()) return MakeError("negotiate failed: " + e->get<std::string>());
    NegotiateReply r;
    // Returns false and leaves out untouched when the member is absent or not a string, so the
    // caller decides whether that is fatal.
    auto text = [&](const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    // An absent, null, non-numeric or negative value keeps the struct's default: a null
    // KeepAliveTimeout stays 0, and an absent DisconnectTimeout stays 30.
    auto seconds = [&](const char* key, double& out) {
        auto it = j.find(key);
        if (it != j.end() && it->is_number() && it->get<double>() >= 0) out = it->get<double>();
    };
    if (!text("ConnectionToken", r.connectionToken) || r.connectionToken.empty())
        return MakeError("the negotiate reply has no connection token");
    // The result is ignored on purpose: a reply without a connection id is still accepted, with
    // the id left empty.
    text("ConnectionId", r.connectionId);
    if (!text("ProtocolVersion", r.protocolVersion)) return MakeError("the negotiate reply has no protocol version");
    auto v = VersionNumber(r.protocolVersion);
    // The limits are in VersionNumber's scale, so "1.4" (104) and "2.1" (201) pass while "1.3"
    // (103) and "2.2" (202) do not. The !v test must come first, since *v needs a value.
    if (!v || *v < 104 || *v > 201)
        return MakeError("You are using a version of the client that isn't compatible with the server. Client version " +
                         std::string(kClientProtocol) + ", server version " + r.protocolVersion + ".");
    if (auto ws = j.find("TryWebSockets"); ws == j.end() || !ws->is_boolean() || !ws->get<bool>())
        return MakeError("the server does not offer WebSockets");
    seconds("KeepAliveTimeout", r.keepAliveTimeoutSeconds);
    seconds("DisconnectTimeout", r.disconnectTimeoutSeconds);
    seconds("TransportConnectTimeout", r.transportConnectTimeoutSeconds);
    return r;
}

Result<void> CheckStartReply(std::string_view body) {
    Json j = Json::parse(body, nullptr, false);
    // A discarded parse result is not an object either, so malformed JSON ends in the same error
    // as a wrong answer.
    if (j.is_object()) {
        auto it = j.find("Response");
        if (it != j.end() && it->is_string() && it->get<std::string>() == "started") return {};
    }
    return MakeError("the start request was not answered with \"started\"");
}

// Sorts frames by which members they have, in a fixed order: {} is a keep-alive, "I" marks a
// result, a non-null "E" an error, and the rest is persistent. "I" must be tested before "E"
// because a failed call has both: {"I":"3","E":"no"} becomes a result with id 3 and error "no",
// still tied to its call.
Result<ServerFrame> ParseServerFrame(std::string_view text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return MakeError("the frame is not a JSON object");
    ServerFrame f;
    if (j.empty()) return f;  // keep-alive
    if (auto i = j.find("I"); i != j.end()) {
        f.kind = ServerFrame::Kind::Result;
        // The id is normalised to text, so 7 and "7" both give "7", the same digits
        // InvocationFrame writes for id 7.
        if (i->is_string())
            f.resultId = i->get<std::string>();
        else if (i->is_number_integer())
            f.resultId = i->dump();
        else
            return MakeError("the result id is neither a number nor a string");
        // A null "E" counts as no error; an error that is not a string is kept as its JSON text.
        if (auto e = j.find("E"); e != j.end() && !e->is_null()) f.resultError = e->is_string() ? e->get<std::string>() : e->dump();
        return f;
    }
    if (auto e = j.find("E"); e != j.end() && !e->is_null()) {
        f.kind = ServerFrame::Kind::Error;
        f.error = e->is_string() ? e->get<std::string>() : e->dump();
        return f;
    }
    f.kind = ServerFrame::Kind::Persistent;
    // An absent id leaves the optional without a value, so a reader can tell "nothing new" from an
    // empty string.
    if (auto c = j.find("C"); c != j.end() && c->is_string()) f.messageId = c->get<std::string>();
    if (auto g = j.find("G"); g != j.end() && g->is_string()) f.groupsToken = g->get<std::string>();
    auto m = j.find("M");
    const bool hasMessages = m != j.end() && m->is_array();
    // The type test has to precede get<int>, which throws on a value such as a string.
    if (auto s = j.find("S"); s != j.end() && s->is_number_integer() && s->get<int>() == 1 && hasMessages)
        f.initialized = true;
    if (auto t = j.find("T"); t != j.end() && t->is_number_integer() && t->get<int>() == 1) f.shouldReconnect = true;
    if (hasMessages) {
        for (auto& item : *m) {
            // A malformed entry is skipped alone; the other calls in the frame are still
            // delivered.
            if (!item.is_object()) continue;
            auto h = item.find("H");
            auto method = item.find("M");
            if (h == item.end() || !h->is_string() || method == item.end() || !method->is_string()) continue;
            HubCall call;
            call.hub = h->get<std::string>();
            call.method = method->get<std::string>();
            // Without an "A" array the call keeps an empty argument list. ArgText may move strings
            // out of j here because j is local and each argument is read once.
            if (auto a = item.find("A"); a != item.end() && a->is_array())
                for (auto& arg : *a) call.args.push_back(ArgText(arg));
            f.calls.push_back(std::move(call));
        }
    }
    return f;
}

// Appending the text directly fixes the member order as H, M, A, I, where a Json object would sort
// its keys. The argument is sent as one JSON string even if it holds JSON itself: hub "Event",
// method "Send", argument "5" and id 4 give {"H":"event","M":"Send","A":["5"],"I":4}.
std::string InvocationFrame(std::string_view hubName, std::string_view method, std::string_view arg, uint64_t id) {
    std::string out;
    // The 40 covers 29 fixed characters, quotes included, and an id of up to 11 digits. Escapes or
    // a longer id just make the string grow.
    out.reserve(40 + hubName.size() + method.size() + arg.size());
    out += R"({"H":)";
    AppendJsonStringLiteral(out, ToLower(hubName));
    out += R"(,"M":)";
    AppendJsonStringLiteral(out, method);
    out += R"(,"A":[)";
    AppendJsonStringLiteral(out, arg);
    out += R"(],"I":)";
    out += std::to_string(id);
    out += '}';
    return out;
}

}  // namespace ludo::hub
