/*
 * Turns what a SignalR client sends into checked values and builds the text that goes back. For
 * requests it matches the path to a command, settles the protocol version and checks the hub list.
 * Connection ids and tokens share one 16-byte form: Mint signs those bytes, and Verify recovers
 * the id from the token alone, with no table of issued tokens. For frames, ParseInvocation reads
 * through JsonScan, while the builders append JSON piece by piece and use MessageId for the cursor
 * that ParseMessageId reads back. The signer's secret is the only state kept between calls.
 */
#include "server/hub/SignalRProtocol.h"

#include <charconv>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/crypto/Base64.h"
#include "core/crypto/Hash.h"
#include "core/crypto/Random.h"
#include "core/text/JsonStringLiteral.h"
#include "server/hub/Http.h"
#include "server/hub/JsonScan.h"

namespace ludo::server::signalr {

namespace {

// A token is these two parts end to end, 32 bytes, which Base64 turns into 44 characters.
constexpr size_t kIdBytes = 16;
constexpr size_t kTagBytes = 16;

struct Version {
    int major = 0;
    int minor = 0;
};

// Reads "major" or "major.minor"; a lone "2" means 2.0. from_chars takes a minus sign but no
// leading space or plus, and reports a number too large for int as an error, so those texts give
// nothing.
std::optional<Version> ParseVersion(std::string_view text) {
    Version v;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, v.major);
    if (r.ec != std::errc() || v.major < 0) return std::nullopt;
    if (r.ptr == end) return v;
    if (*r.ptr != '.') return std::nullopt;
    auto r2 = std::from_chars(r.ptr + 1, end, v.minor);
    if (r2.ec != std::errc() || v.minor < 0) return std::nullopt;
    // Build and revision parts ("1.5.0.0") are allowed and do not change the clamp.
    for (const char* p = r2.ptr; p != end; ++p)
        if (*p != '.' && (*p < '0' || *p > '9')) return std::nullopt;
    return v;
}

// Compares the parts as numbers, so 1.5 is less than 1.10.
bool Less(Version a, Version b) { return a.major != b.major ? a.major < b.major : a.minor < b.minor; }

// Dashes are dropped wherever they stand; what counts is that exactly 32 hex digits remain.
std::optional<std::string> GuidBytes(std::string_view guid) {
    std::string hex;
    hex.reserve(32);
    for (char c : guid)
        if (c != '-') hex.push_back(c);
    if (hex.size() != 32) return std::nullopt;
    auto bytes = HexDecode(hex);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

// Needs 16 bytes: their 32 digits are cut into groups of 8, 4, 4, 4 and 12.
std::string GuidText(std::string_view bytes) {
    std::string hex = HexEncode(bytes);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

}  // namespace

std::optional<Command> MatchCommand(std::string_view path, std::string_view basePath) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view prefix = path.substr(0, slash);
    std::string_view last = path.substr(slash + 1);
    // Everything before the last slash must equal the base, so a deeper path such as
    // "/signalr/a/ping" is not under "/signalr". A path that is under it but ends in another word
    // gives Unknown, not nothing.
    if (!EqualsIgnoreCase(prefix, basePath)) return std::nullopt;
    static constexpr std::pair<std::string_view, Command> kCommands[] = {
        {"negotiate", Command::Negotiate}, {"connect", Command::Connect}, {"reconnect", Command::Reconnect},
        {"start", Command::Start},         {"abort", Command::Abort},     {"ping", Command::Ping},
        {"send", Command::Send},           {"poll", Command::Poll},
    };
    for (const auto& [name, command] : kCommands)
        if (EqualsIgnoreCase(last, name)) return command;
    return Command::Unknown;
}

std::string ResolveProtocolVersion(const std::string* clientProtocol) {
    constexpr Version kMin{1, 2}, kMax{2, 0};
    Version v = kMin;
    if (clientProtocol)
        if (auto parsed = ParseVersion(*clientProtocol)) v = *parsed;
    // Both bounds are applied after parsing, so "1.0" becomes "1.2" while "1.5" stays as it is.
    if (Less(v, kMin)) v = kMin;
    if (Less(kMax, v)) v = kMax;
    return std::to_string(v.major) + "." + std::to_string(v.minor);
}

Transport ParseTransport(const std::string* name) {
    if (!name) return Transport::Unknown;
    if (EqualsIgnoreCase(*name, "webSockets")) return Transport::WebSockets;
    if (EqualsIgnoreCase(*name, "longPolling")) return Transport::LongPolling;
    if (EqualsIgnoreCase(*name, "serverSentEvents")) return Transport::ServerSentEvents;
    if (EqualsIgnoreCase(*name, "foreverFrame")) return Transport::ForeverFrame;
    return Transport::Unknown;
}

std::optional<RequestError> CheckConnectionData(const std::string* connectionData, std::string_view hubName) {
    if (!connectionData || connectionData->empty()) return std::nullopt;
    // The false turns exceptions off: bad text comes back as a discarded value, tested next. An
    // empty array passes, since the loop then finds nothing to refuse.
    auto data = nlohmann::json::parse(*connectionData, nullptr, false);
    if (data.is_discarded() || !data.is_array())
        return RequestError{400, "Protocol error: connectionData is not a JSON array of hubs."};
    bool seen = false;
    for (const auto& item : data) {
        if (!item.is_object()) return RequestError{400, "Protocol error: connectionData is not a JSON array of hubs."};
        const nlohmann::json* name = nullptr;
        // The key is compared without case, so the members have to be walked instead of looked up.
        // If several match, the last one walked is used.
        for (auto it = item.begin(); it != item.end(); ++it)
            if (EqualsIgnoreCase(it.key(), "name")) name = &it.value();
        if (!name || !name->is_string())
            return RequestError{400, "Protocol error: a hub in connectionData has no name."};
        const auto& text = name->get_ref<const std::string&>();
        if (!EqualsIgnoreCase(text, hubName)) return RequestError{500, "'" + text + "' Hub could not be resolved."};
        // One flag is enough to find repeats, because each name that gets this far equals hubName.
        if (seen) return RequestError{500, "Duplicate hub names found."};
        seen = true;
    }
    return std::nullopt;
}

Result<std::string> NewConnectionId() {
    auto bytes = RandomBytes(kIdBytes);
    if (!bytes) return Error{bytes.error()};
    std::string b = std::move(*bytes);
    // Keeps the low four bits and sets the high four to 4: 0xAB becomes 0x4B, so the third group
    // of the text starts with "4".
    b[6] = static_cast<char>((b[6] & 0x0F) | 0x40);  // version 4
    // Sets the top two bits to 10: 0xFF becomes 0xBF, so the fourth group starts with 8, 9, a or
    // b.
    b[8] = static_cast<char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return GuidText(b);
}

// Gives an empty string when the id is not a GUID. The tag is made over the 16 bytes, not the
// text, because Verify has only the bytes to compute it from.
std::string TokenSigner::Mint(std::string_view connectionId) const {
    auto bytes = GuidBytes(connectionId);
    if (!bytes) return {};
    std::string tag = HmacSha256(secret_, *bytes).substr(0, kTagBytes);
    return Base64Encode(*bytes + tag);
}

std::optional<std::string> TokenSigner::Verify(std::string_view token) const {
    // A genuine token has 44 characters, so longer input is refused before any decoding or
    // hashing.
    if (token.size() > 64) return std::nullopt;
    std::string raw;
    if (!Base64DecodeInto(token, raw) || raw.size() != kIdBytes + kTagBytes) return std::nullopt;
    std::string_view id(raw.data(), kIdBytes);
    std::string_view tag(raw.data() + kIdBytes, kTagBytes);
    std::string expected = HmacSha256(secret_, id).substr(0, kTagBytes);
    // The comparison takes the same time wherever the tags differ, so timing does not show how
    // much of a guessed tag was right.
    if (!ConstantTimeEquals(tag, expected)) return std::nullopt;
    return GuidText(id);
}

std::string MessageId(uint64_t sequence) {
    // Room for "d-", at most 16 hex digits and the closing NUL, 19 in all. Sequence 26 gives
    // "d-1a".
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "d-%llx", static_cast<unsigned long long>(sequence));
    return std::string(buf, static_cast<size_t>(n));
}

std::optional<uint64_t> ParseMessageId(std::string_view messageId) {
    // At least one digit and at most 16 after the prefix, the most a 64-bit number can need. The
    // whole rest must be hex, so "d-1x" gives nothing.
    if (messageId.size() < 3 || messageId.substr(0, 2) != "d-" || messageId.size() > 18) return std::nullopt;
    uint64_t value = 0;
    auto r = std::from_chars(messageId.data() + 2, messageId.data() + messageId.size(), value, 16);
    if (r.ec != std::errc() || r.ptr != messageId.data() + messageId.size()) return std::nullopt;
    return value;
}

// Every client frame passes through here, so it reads the frame in one pass without building a
// JSON document (JsonScan validates the whole grammar all the same).
Result<Invocation> ParseInvocation(std::string_view frame) {
    const auto notJson = [] { return MakeError("frame is not JSON"); };
    JsonScan js(frame);
    if (!js.Take('{')) return MakeError("frame is not a JSON object");
    Invocation inv;
    // These record that a key was seen, not that its text is non-empty: "H":"" counts as a hub
    // name here.
    bool hasHub = false, hasMethod = false, hasId = false;
    std::string key;
    std::string_view raw;
    // An empty object skips the loop and is refused further down for having no id.
    if (!js.Take('}')) {
        for (;;) {
            if (!js.String(key) || !js.Take(':')) return notJson();
            // Keys match by exact case and may come in any order. A repeated key replaces the
            // earlier value.
            if (key == "H" || key == "M") {
                if (js.Peek() != '"')
                    return MakeError(key == "H" ? "invocation without a hub name" : "invocation without a method name");
                if (!js.String(key == "H" ? inv.hub : inv.method)) return notJson();
                (key == "H" ? hasHub : hasMethod) = true;
            } else if (key == "I") {
                if (js.Peek() == '"') {
                    if (!js.String(inv.id)) return notJson();
                } else if (js.Integer(raw)) {
                    // The digits are kept as sent, never converted, so 7 and "7" give the same id
                    // and a large number loses nothing.
                    inv.id = std::string(raw);
                } else {
                    return MakeError("invocation id is neither a number nor a string");
                }
                hasId = true;
            } else if (key == "A") {
                inv.args.clear();
                // A null argument list counts as an empty one.
                if (js.Peek() == 'n') {
                    if (!js.Value(raw) || raw != "null") return notJson();
                } else if (!js.Take('[')) {
                    return MakeError("invocation arguments are not an array");
                } else if (!js.Take(']')) {
                    for (;;) {
                        if (js.Peek() == '"') {
                            // The string is read straight into its place in the list, which saves
                            // a copy.
                            inv.args.emplace_back();
                            if (!js.String(inv.args.back())) return notJson();
                        } else {
                            if (!js.Value(raw)) return notJson();
                            // raw only points into the frame, so the text is copied for the
                            // invocation to outlive it.
                            inv.args.emplace_back(raw);
                        }
                        if (js.Take(',')) continue;
                        if (js.Take(']')) break;
                        return notJson();
                    }
                }
            } else if (!js.Value(raw)) {
                return notJson();
            }
            if (js.Take(',')) continue;
            if (js.Take('}')) break;
            return notJson();
        }
    }
    // Text after the closing brace makes the whole frame invalid.
    if (!js.AtEnd()) return notJson();
    if (!hasId) return MakeError("invocation without an id");
    if (inv.id.size() > 64) return MakeError("invocation id too long");
    if (!hasHub) return MakeError("invocation without a hub name");
    if (!hasMethod) return MakeError("invocation without a method name");
    return inv;
}

// The message id holds only letters, digits and a dash, so it goes between the quotes without
// escaping.
std::string InitFrame(uint64_t sequence) {
    std::string out = R"({"C":")";
    out += MessageId(sequence);
    out += R"(","S":1,"M":[]})";
    return out;
}

std::string ClientCallsFrame(uint64_t sequence, std::string_view hub, const std::vector<ClientCall>& calls) {
    // An estimate to avoid regrowing the string while appending. Escaped characters can make the
    // frame longer, and the string then grows as usual.
    size_t size = 32;
    for (const auto& c : calls) size += 24 + hub.size() + c.method.size() + c.arg.size();
    std::string out;
    out.reserve(size);
    out += R"({"C":")";
    out += MessageId(sequence);
    out += R"(","M":[)";
    for (size_t i = 0; i < calls.size(); ++i) {
        out += i == 0 ? R"({"H":)" : R"(,{"H":)";
        AppendJsonStringLiteral(out, hub);
        out += R"(,"M":)";
        AppendJsonStringLiteral(out, calls[i].method);
        out += R"(,"A":[)";
        // Each call carries exactly one argument, written as a JSON string even when its text is
        // itself JSON.
        AppendJsonStringLiteral(out, calls[i].arg);
        out += "]}";
    }
    out += "]}";
    return out;
}

// Copies both texts into a one-element list, so a single call has the same form as a batch.
std::string ClientCallFrame(uint64_t sequence, std::string_view hub, std::string_view method, std::string_view arg) {
    return ClientCallsFrame(sequence, hub, {ClientCall{std::string(method), std::string(arg)}});
}

// The id is written as a string even if the client sent a number. A result that is neither a value
// nor an error gets the id alone.
std::string ResultFrame(const std::string& id, const InvokeResult& result) {
    std::string out = R"({"I":)";
    AppendJsonStringLiteral(out, id);
    if (result.kind == InvokeResult::Kind::Value) {
        out += R"(,"R":)";
        // The value goes in unescaped, so it must already be JSON. Empty text becomes null: id "7"
        // then gives {"I":"7","R":null}.
        out += result.text.empty() ? "null" : result.text;
    } else if (result.kind == InvokeResult::Kind::Error) {
        out += R"(,"E":)";
        AppendJsonStringLiteral(out, result.text);
    }
    out.push_back('}');
    return out;
}

std::string NegotiateReply(const NegotiateInfo& info) {
    // %.15g drops trailing zeros, so 20.0 is sent as 20 and 0.5 as 0.5.
    auto seconds = [](double s) {
        char buf[32];
        int n = std::snprintf(buf, sizeof buf, "%.15g", s);
        return std::string(buf, static_cast<size_t>(n));
    };
    std::string out = R"({"Url":)";
    AppendJsonStringLiteral(out, info.url);
    out += R"(,"ConnectionToken":)";
    AppendJsonStringLiteral(out, info.connectionToken);
    out += R"(,"ConnectionId":)";
    AppendJsonStringLiteral(out, info.connectionId);
    out += R"(,"KeepAliveTimeout":)";
    // Zero or less is sent as null, since a client would read a number as a real interval.
    out += info.keepAliveTimeoutSeconds > 0 ? seconds(info.keepAliveTimeoutSeconds) : "null";
    out += R"(,"DisconnectTimeout":)" + seconds(info.disconnectTimeoutSeconds);
    // These settings are fixed in the text and do not come from info.
    out += R"(,"ConnectionTimeout":110,"TryWebSockets":true,"ProtocolVersion":)";
    AppendJsonStringLiteral(out, info.protocolVersion);
    out += R"(,"TransportConnectTimeout":)" + seconds(info.transportConnectTimeoutSeconds);
    out += R"(,"LongPollDelay":0})";
    return out;
}

}  // namespace ludo::server::signalr
