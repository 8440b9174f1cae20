/*
 * Builds the finished server configuration from built-in defaults, an optional JSON file and the
 * command line, and turns it into the data the storage layer is seeded with. Arguments are parsed
 * first into a struct of optional values, and either load path then starts from the defaults and
 * ends in Finish. Finish applies the arguments, validates, resolves the AES key, settles the base
 * address and expands the placeholder in the texts, in that order. Failures come back as error
 * results and no partly built configuration is returned. The seed and content builders copy texts
 * as they stand, so they need a configuration that has been through Finish.
 */
#include "server/ServerConfig.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ludo::server {

namespace {

#ifndef LUDO_SERVER_CONTENT_DIR
// Fallback when the build defines no content directory: a relative path, so it resolves against
// the process's working directory.
#define LUDO_SERVER_CONTENT_DIR "server/content"
#endif

constexpr std::string_view kBasePlaceholder = "{BaseUrl}";

// An amount PaiseFromRupees rejects turns into "0" here, the same text as a free table, so bets
// passed to MakeLobby must be valid rupee amounts for their BetIds to stay distinct.
std::string Rupees(double value) {
    auto paise = PaiseFromRupees(value);
    return paise ? PaiseText(*paise) : "0";
}

// Builds one lobby list with a stake per bet, each BetId being the lobby name, "_" and the amount.
// For 2 players, a bet of 10 and a share of 0.9, the pot is 20 and WinAmt is 18; with 3 players it
// is 27. A bet of 0 gives a prize of 0.
LobbyStakesConfig MakeLobby(std::string lobby, int players, std::vector<double> bets, double prizeShare) {
    LobbyStakesConfig list;
    list.Lobby = std::move(lobby);
    for (double bet : bets) {
        StakeConfig stake;
        stake.BetId = list.Lobby + "_" + Rupees(bet);
        stake.BetAmt = bet;
        // The prize is the pot less the house share, rounded down to whole rupees.
        stake.WinAmt = static_cast<double>(static_cast<long long>(bet * players * prizeShare));
        list.Stakes.push_back(std::move(stake));
    }
    return list;
}

// Accepts the text only if the number fills it completely: "80" passes, while "80x", "+80", " 80",
// an empty text and a value too large for int fail. "-5" passes, so callers check the range
// themselves. Use `out` only after true, since "80x" still stores 80 before the result is
// rejected.
bool ParseInt(std::string_view text, int& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

// Keys of `in` that `known` (the defaults' JSON form) does not have, as dotted paths.
void UnknownKeys(const json::Json& in, const json::Json& known, const std::string& path,
                 std::vector<std::string>& out) {
    // A value of the wrong kind, such as a number where an object belongs, has no keys to compare;
    // it is left for json::Read to judge.
    if (!in.is_object() || !known.is_object()) return;
    for (auto it = in.begin(); it != in.end(); ++it) {
        auto k = known.find(it.key());
        std::string here = path.empty() ? it.key() : path + "." + it.key();
        // Only nested objects are entered, which gives paths such as "Otp.TtlSecond" for a
        // misspelt key. Arrays are not entered, so keys inside list elements are not compared
        // here.
        if (k == known.end()) out.push_back(here);
        else if (k->is_object()) UnknownKeys(it.value(), *k, here, out);
    }
}

// Rewrites the tree in place and recurses through arrays and objects, so a text at any depth is
// reached. Object keys are left alone, as are numbers, booleans and nulls.
void ExpandBaseUrl(json::Json& value, const std::string& baseUrl) {
    if (value.is_string()) {
        auto text = value.get<std::string>();
        for (size_t at = text.find(kBasePlaceholder); at != std::string::npos; at = text.find(kBasePlaceholder, at)) {
            text.replace(at, kBasePlaceholder.size(), baseUrl);
            // Continue behind the inserted address. Searching from its start again would never end
            // if the address itself contained the placeholder.
            at += baseUrl.size();
        }
        value = text;
    } else if (value.is_array() || value.is_object()) {
        for (auto& item : value) ExpandBaseUrl(item, baseUrl);
    }
}

// Both length limits are inclusive. Lower-case letters are refused, not converted.
bool IsCodeText(std::string_view code, size_t min, size_t max) {
    if (code.size() < min || code.size() > max) return false;
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Returns the first broken rule and changes nothing. It runs after the command line is applied, so
// values given there meet the same limits as those from the file.
Result<void> Validate(const ServerConfig& c) {
    if (c.Port < 1 || c.Port > 65535) return MakeError("Port must be 1-65535");
    if (c.ListenAddress.empty()) return MakeError("ListenAddress must not be empty");
    if (c.DataDir.empty()) return MakeError("DataDir must not be empty");
    for (const auto& lobby : c.Stakes) {
        if (!IsCodeText(lobby.Lobby, 1, 64)) return MakeError("Stakes: lobby '" + lobby.Lobby + "' must be A-Z, 0-9, _");
        // BetIds have to be unique within their own lobby only; `ids` starts empty for each one,
        // so two lobbies may use the same BetId.
        std::vector<std::string> ids;
        for (const auto& stake : lobby.Stakes) {
            if (!PaiseFromRupees(stake.BetAmt) || !PaiseFromRupees(stake.WinAmt))
                return MakeError("Stakes: " + lobby.Lobby + " has an amount that is negative or finer than a paisa");
            if (stake.BetId.empty() || stake.BetId.size() > 64) return MakeError("Stakes: every stake needs a BetId");
            for (const auto& id : ids)
                if (id == stake.BetId) return MakeError("Stakes: BetId " + id + " is listed twice in " + lobby.Lobby);
            ids.push_back(stake.BetId);
        }
    }
    for (const auto& gift : c.Gifts) {
        // Cost is held as text, so it is parsed here to prove that it is a whole number; the sign
        // needs its own test because ParseInt takes "-5".
        int cost = 0;
        if (gift.Id.empty() || !ParseInt(gift.Cost, cost) || cost < 0)
            return MakeError("Gifts: '" + gift.Id + "' needs an Id and a whole-rupee Cost");
    }
    for (const auto& code : c.ReferralCodes)
        if (!IsCodeText(code, 3, 16)) return MakeError("ReferralCodes: '" + code + "' must be 3-16 of A-Z, 0-9");
    if (!PaiseFromRupees(c.WelcomeBonus)) return MakeError("WelcomeBonus must be a non-negative rupee amount");
    // The range is written as a negated "inside" test on purpose: each comparison with NaN is
    // false, so NaN is refused here, whereas "x < 0 || x > 1e6" would let it through. The other
    // floating-point ranges below use the same form.
    if (!(c.ReferralPoints >= 0 && c.ReferralPoints <= 1e6)) return MakeError("ReferralPoints must be 0 or more");
    const auto& w = c.Withdrawal;
    if (!PaiseFromRupees(w.MinWithdraw) || !PaiseFromRupees(w.MaxWithdraw) || w.MinWithdraw <= 0 ||
        w.MaxWithdraw < w.MinWithdraw)
        return MakeError("Withdrawal: need 0 < MinWithdraw <= MaxWithdraw");
    // The same bounds hold for a charge in rupees and for one in percent; the fixed flags are not
    // consulted.
    for (double charge : {w.WithdrawChargeBank, w.WithdrawChargeUpi, w.WithdrawChargePaytm})
        if (!(charge >= 0 && charge <= 100000)) return MakeError("Withdrawal: charges must be 0 or more");
    if (c.Otp.TtlSeconds < 30 || c.Otp.TtlSeconds > 3600) return MakeError("Otp.TtlSeconds must be 30-3600");
    if (c.Otp.MaxAttempts < 1 || c.Otp.MaxAttempts > 20) return MakeError("Otp.MaxAttempts must be 1-20");
    if (c.Otp.MaxPerHour < 1 || c.Otp.MaxPerHour > 100) return MakeError("Otp.MaxPerHour must be 1-100");
    if (c.PinHashIterations < 1000) return MakeError("PinHashIterations must be at least 1000");
    if (c.DeviceCredentialMaxFailures < 1) return MakeError("DeviceCredentialMaxFailures must be at least 1");
    if (c.LeaderboardSize < 1 || c.LeaderboardSize > 500) return MakeError("LeaderboardSize must be 1-500");
    const auto& r = c.Referee;
    if (r.ActionTime < 1 || r.ActionTime > 600 || r.PawnSelectTime < 1 || r.PawnSelectTime > 600)
        return MakeError("Referee: ActionTime and PawnSelectTime must be 1-600");
    if (r.MaxTurnSkip < 1 || r.MaxTurnSkip > 5) return MakeError("Referee: MaxTurnSkip must be 1-5");
    if (r.SearchSeconds < 1 || r.SearchSeconds > 3600 || r.PrivateWaitSeconds < 1 || r.PrivateWaitSeconds > 3600)
        return MakeError("Referee: SearchSeconds and PrivateWaitSeconds must be 1-3600");
    if (!PaiseFromRupees(r.EvenOddCost) || !PaiseFromRupees(r.EmojiCost) || r.EvenOddCount < 0 ||
        r.EvenOddPurchases < 0)
        return MakeError("Referee: costs must be rupee amounts, counts 0 or more");
    for (double pause : {r.RollPause, r.StepPause, r.CapturePause, r.TurnPause, r.PauseScale})
        if (!(pause >= 0 && pause <= 60)) return MakeError("Referee: pauses and PauseScale must be 0-60");
    const auto& l = c.Limits;
    // This `r` hides the referee reference above. A new RateLimit in LimitsConfig has to be added
    // to this list, or its values go unchecked.
    for (const RateLimit* r : {&l.PinResetPerNumber, &l.PinResetPerConnection, &l.PinResetPerSource, &l.PinResetOverall,
                               &l.OtpPerConnection, &l.OtpPerSource, &l.OtpOverall, &l.OtpPerNumberDaily,
                               &l.CodeFailuresPerConnection, &l.CodeFailuresPerSource, &l.SignUpsPerConnection,
                               &l.SignUpsPerSource})
        if (r->Count < 0 || r->WindowSeconds < 1 || r->WindowSeconds > 7 * 86400)
            return MakeError("Limits: a count must be 0 (off) or more, a window 1 s to 7 days");
    if (l.RoomsPerUser < 1) return MakeError("Limits.RoomsPerUser must be at least 1");
    if (l.MaxEmptyRoomTtlSeconds < 0) return MakeError("Limits.MaxEmptyRoomTtlSeconds must be 0 or more");
    if (l.MaxPendingPerConnection < 1) return MakeError("Limits.MaxPendingPerConnection must be at least 1");
    if (l.MaxFormFields < 8) return MakeError("Limits.MaxFormFields must be at least 8");
    if (!(l.MaxBufferedMegabytes >= 32)) return MakeError("Limits.MaxBufferedMegabytes must be at least 32");
    // Comparing the two empty() results finds the case where exactly one file is given; both or
    // neither pass.
    if (c.TlsCertFile.empty() != c.TlsKeyFile.empty()) return MakeError("TLS needs both the certificate and the key");
    return {};
}

std::string DeriveBaseUrl(const ServerConfig& c) {
    std::string base = c.Contact.BaseUrl;
    if (base.empty()) base = c.PublicUrl;
    if (base.empty()) {
        // A wildcard listen address is no address a client can use; loopback is the honest guess.
        std::string host = c.ListenAddress == "0.0.0.0" || c.ListenAddress == "::" ? "127.0.0.1" : c.ListenAddress;
        // An IPv6 address needs brackets in a URL, otherwise its colons run into the port: "::1"
        // becomes "[::1]". One already in brackets is kept.
        if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
        base = (c.TlsCertFile.empty() ? "http://" : "https://") + host + ":" + std::to_string(c.Port);
    }
    // `base` cannot be empty here, because the fallback above fills it. The closing slash is what
    // lets texts such as "{BaseUrl}contact" join up correctly.
    if (base.back() != '/') base += '/';
    return base;
}

// Copies only the settings that were given, so an absent one keeps the value of the file or the
// default.
void ApplyArguments(ServerConfig& c, const ServerArguments& a) {
    if (a.DataDir) c.DataDir = *a.DataDir;
    if (a.ListenAddress) c.ListenAddress = *a.ListenAddress;
    if (a.Port) c.Port = *a.Port;
    if (a.PublicUrl) c.PublicUrl = *a.PublicUrl;
    if (a.AesKey) c.AesKey = *a.AesKey;
    if (a.TlsCertFile) c.TlsCertFile = *a.TlsCertFile;
    if (a.TlsKeyFile) c.TlsKeyFile = *a.TlsKeyFile;
    // The flag can only switch development mode on; leaving it out does not undo a DevMode set in
    // the file.
    if (a.DevMode) c.DevMode = true;
    if (a.RefereePauseScale) c.Referee.PauseScale = *a.RefereePauseScale;
    // Tests the merged value, not the argument, so DevMode from the file turns the simulated page
    // on as well, even where the file sets SimulatedPage to false. It has to stay below the
    // DevMode line.
    if (c.DevMode) c.Payments.SimulatedPage = true;
}

// The common last stage of both load paths. The arguments go in first because validation, the key
// and the base address all depend on them.
Result<ServerConfig> Finish(ServerConfig c, const ServerArguments& arguments) {
    ApplyArguments(c, arguments);
    LUDO_TRY(Validate(c));
    auto key = ResolveAesKey(c.AesKey);
    if (!key) return Error{key.error()};
    c.Aes = std::move(*key);
    // Has to be settled before the tree is made: the expansion below uses it as the replacement,
    // and the returned configuration gets its Contact from that tree.
    c.Contact.BaseUrl = DeriveBaseUrl(c);
    c.Contact.BonusAmt = c.WelcomeBonus;  // the sign-up bonus the app advertises is the one granted
    // Going through JSON lets one recursive function reach the text of every recorded field, so a
    // new text field listed in LUDO_RECORD is expanded without further code.
    auto tree = json::ToJson(c);
    ExpandBaseUrl(tree, c.Contact.BaseUrl);
    // Aes is not part of the ServerConfig record, so the trip through JSON would lose it. It is
    // set aside here and put back into the new object below.
    ResolvedAesKey aes = std::move(c.Aes);
    ServerConfig expanded;
    auto read = json::Read(tree, expanded);
    if (!read) return Error{read.error()};
    expanded.Aes = std::move(aes);
    return expanded;
}

}  // namespace

// Also serves as the reference for key checking: LoadServerConfigText compares a file's keys with
// the JSON form of this object.
ServerConfig DefaultServerConfig() {
    ServerConfig c;
    c.Contact.Email = "support@ludovelmora.example";
    c.Contact.Messenger = "{BaseUrl}contact";
    c.Contact.SupportContact = "support@ludovelmora.example";
    c.Contact.TermsUrl = "{BaseUrl}terms";
    c.Contact.PrivacyPolicyUrl = "{BaseUrl}privacy";
    c.Contact.GameRuleUrl = "{BaseUrl}rules";
    c.Contact.IsActive = true;
    c.Contact.Website = "{BaseUrl}";
    c.Contact.ShareLink = "{BaseUrl}download";
    c.Contact.BrandName = "Ludo Velmora";
    c.Contact.TeamInfo = "{BaseUrl}user/team/?userid";

    c.Notices = {"Welcome to Ludo Velmora! Play fair and have fun."};
    c.Banners = {{"1", "{BaseUrl}", "{BaseUrl}uploads/banners/welcome.png"}};
    constexpr double kPrizeShare = 0.9;
    // Each of the three modes gets two ONLINE lists and three PRIVATE ones, 15 in all. Only the
    // ONLINE lists have a free table, and only the PRIVATE ones offer three players.
    for (std::string mode : {"CLASSIC", "QUICK", "TWOGOTI"}) {
        for (int players : {2, 4})
            c.Stakes.push_back(MakeLobby("ONLINE_" + mode + "_" + std::to_string(players), players,
                                         {0, 10, 50, 100, 500}, kPrizeShare));
        for (int players : {2, 3, 4})
            c.Stakes.push_back(MakeLobby("PRIVATE_" + mode + "_" + std::to_string(players), players,
                                         {10, 50, 100, 500}, kPrizeShare));
    }
    // The links end in "userid=" because the user id is appended to them; anything added to the
    // query has to go before it.
    c.ShopPlans = {
        {"1", "Starter", "10", "10", "10 coins", "{BaseUrl}pay/?plan=1&userid="},
        {"2", "Silver", "50", "55", "50 coins + 5 bonus", "{BaseUrl}pay/?plan=2&userid="},
        {"3", "Gold", "100", "115", "100 coins + 15 bonus", "{BaseUrl}pay/?plan=3&userid="},
        {"4", "Platinum", "500", "600", "500 coins + 100 bonus", "{BaseUrl}pay/?plan=4&userid="},
    };
    c.Gifts = {
        {"1", "Ludo Velmora T-shirt", "{BaseUrl}uploads/gifts/tshirt.png", "500"},
        {"2", "Wireless earphones", "{BaseUrl}uploads/gifts/earphones.png", "1500"},
    };
    c.GameRules = {
        {"CLASSIC", "Roll a 6 to bring a token out. Capture opponents by landing on them, except on safe squares. "
                    "The first player to bring all four tokens home wins."},
        {"QUICK", "1 Goti: roll a 6 to bring your token out. The first player to bring one token home wins."},
    };
    c.LeaderboardRules =
        "Invite friends with your referral code: every friend who registers with it earns you one point. "
        "The winnings board ranks players by the prizes they won in the period.";
    c.ReferLeaderboardImg = "{BaseUrl}uploads/banners/refer.png";
    c.WinLeaderboardImg = "{BaseUrl}uploads/banners/win.png";
    c.ContentDir = LUDO_SERVER_CONTENT_DIR;
    c.Startup.ActiveAppVersion = {"", "{BaseUrl}download/ludo.apk", "1.0", "1.0", "99", false};
    c.Startup.ScaleRatio = 1;
    c.ReferralCodes = {"WELCOME"};
    return c;
}

// Reads from left to right and stops at the first error. A repeated option overrides the earlier
// one, and since --port and --listen HOST:PORT both set Port, the later of the two decides.
Result<ServerArguments> ParseServerArguments(int argc, const char* const* argv) {
    ServerArguments a;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument and moves `i` past it, so the loop does not see it again as an
        // option. It is taken whatever it looks like: in "--config --dev", "--dev" becomes the
        // file name.
        auto value = [&](std::string_view name) -> Result<std::string> {
            if (i + 1 >= argc) return MakeError(std::string(name) + " needs a value");
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument later in the line still gives an error
            // instead of the help flag.
            a.Help = true;
        } else if (arg == "--dev") {
            a.DevMode = true;
        } else if (arg == "--config" || arg == "--data-dir" || arg == "--public-url" || arg == "--aes-key" ||
                   arg == "--tls-cert" || arg == "--tls-key") {
            auto v = value(arg);
            if (!v) return Error{v.error()};
            if (arg == "--config") a.ConfigPath = *v;
            else if (arg == "--data-dir") a.DataDir = *v;
            else if (arg == "--public-url") a.PublicUrl = *v;
            else if (arg == "--tls-cert") a.TlsCertFile = *v;
            else if (arg == "--tls-key") a.TlsKeyFile = *v;
            else a.AesKey = *v;
        } else if (arg == "--referee-pause-scale") {
            auto v = value(arg);
            if (!v) return Error{v.error()};
            char* end = nullptr;
            const double scale = std::strtod(v->c_str(), &end);
            // strtod has to stop at the terminator, which refuses "1.5x". An empty text would also
            // stop there with 0, hence its own test, and the negated range refuses "nan".
            if (v->empty() || *end != '\0' || !(scale >= 0 && scale <= 60))
                return MakeError("--referee-pause-scale needs a number 0-60");
            a.RefereePauseScale = scale;
        } else if (arg == "--port") {
            auto v = value(arg);
            if (!v) return Error{v.error()};
            int port = 0;
            if (!ParseInt(*v, port) || port < 1 || port > 65535) return MakeError("--port needs a number 1-65535");
            a.Port = port;
        } else if (arg == "--listen") {
            auto v = value(arg);
            if (!v) return Error{v.error()};
            std::string text = *v;
            // HOST:PORT, but a bare IPv6 address is all colons: only split "[::1]:80" or "host:80".
            auto colon = text.rfind(':');
            bool bracketed = !text.empty() && text.front() == '[';
            // In brackets, the last colon marks a port only right after "]": "[::1]:80" has one,
            // "[::1]" does not. Without brackets it must be the only colon, so "host:80" is split
            // and "::1" is kept whole.
            bool hasPort = colon != std::string::npos &&
                           (bracketed ? colon > 0 && text[colon - 1] == ']' : text.find(':') == colon);
            if (hasPort) {
                int port = 0;
                if (!ParseInt(std::string_view(text).substr(colon + 1), port) || port < 1 || port > 65535)
                    return MakeError("--listen needs HOST or HOST:PORT");
                a.Port = port;
                // Cuts the port off before the brackets are looked at, so that "[::1]:80" ends in
                // "]" for the next test.
                text.resize(colon);
            }
            // ListenAddress is stored without brackets, "[::1]" as "::1"; DeriveBaseUrl puts them
            // back for the URL.
            if (bracketed && text.size() >= 2 && text.back() == ']') text = text.substr(1, text.size() - 2);
            // Catches what is left empty by the steps above, such as ":80" or "[]".
            if (text.empty()) return MakeError("--listen needs HOST or HOST:PORT");
            a.ListenAddress = text;
        } else {
            return MakeError("unknown argument '" + std::string(arg) + "' (see --help)");
        }
    }
    return a;
}

std::string ServerUsage() {
    return "usage: ludo-server [--config FILE] [--data-dir DIR] [--listen HOST[:PORT]] [--port N]\n"
           "                   [--public-url URL] [--aes-key KEY] [--tls-cert FILE --tls-key FILE] [--dev]\n"
           "                   [--referee-pause-scale X]\n"
           "  --tls-cert, --tls-key   serve https/wss with this PEM certificate chain and key\n"
           "  --dev   development mode: OTPs are printed and written to DATA_DIR/dev-otp/MOBILE\n"
           "  --referee-pause-scale X   multiplies the referee's animation pauses (default 1; 0 for bots)\n"
           "  The AES key is best given as LUDO_AES_KEY in the environment.\n";
}

// Reads the file's values over a full set of defaults, so a file needs to name only what it
// changes. Each error gets the "config: " prefix here.
Result<ServerConfig> LoadServerConfigText(std::string_view jsonText, const ServerArguments& arguments) {
    auto parsed = json::Parse(jsonText);
    if (!parsed) return MakeError("config: " + parsed.error());
    if (!parsed->is_object()) return MakeError("config: the file must hold a JSON object");
    ServerConfig c = DefaultServerConfig();
    std::vector<std::string> unknown;
    // Runs before json::Read, while `c` still holds pure defaults, and gathers all unknown keys so
    // that one error message can name them together.
    UnknownKeys(*parsed, json::ToJson(c), "", unknown);
    if (!unknown.empty()) {
        std::string list;
        for (const auto& k : unknown) list += (list.empty() ? "" : ", ") + k;
        return MakeError("config: unknown keys: " + list);
    }
    auto read = json::Read(*parsed, c);
    if (!read) return MakeError("config: " + read.error());
    auto done = Finish(std::move(c), arguments);
    if (!done) return MakeError("config: " + done.error());
    return done;
}

// Without a config path the defaults go straight to Finish; there is no search for a file in a
// usual place.
Result<ServerConfig> LoadServerConfig(const ServerArguments& arguments) {
    if (!arguments.ConfigPath) {
        auto done = Finish(DefaultServerConfig(), arguments);
        if (!done) return MakeError("config: " + done.error());
        return done;
    }
    std::ifstream file(*arguments.ConfigPath, std::ios::binary);
    if (!file) return MakeError("config: cannot read " + *arguments.ConfigPath);
    std::ostringstream text;
    text << file.rdbuf();
    constexpr size_t kMaxConfigBytes = 4 * 1024 * 1024;
    // The limit is 4 MiB, 4194304 bytes, and a file of exactly that size passes. It is tested
    // after the whole file has been read, so it limits what is parsed, not what is loaded into
    // memory.
    if (text.str().size() > kMaxConfigBytes) return MakeError("config: " + *arguments.ConfigPath + " is too large");
    // Returned as it is, because errors from there already carry the "config: " prefix.
    return LoadServerConfigText(text.str(), arguments);
}

// Converts stakes from rupees to whole paise, so a bet of 10 is seeded as 1000. The fallback to 0
// does not come into play for a configuration that passed Validate, which refuses stakes that
// cannot be converted.
SeedData MakeSeedData(const ServerConfig& config) {
    SeedData seed;
    for (const auto& lobby : config.Stakes) {
        LobbyStakes list{lobby.Lobby, {}};
        for (const auto& stake : lobby.Stakes)
            list.Stakes.push_back({stake.BetId, PaiseFromRupees(stake.BetAmt).value_or(0),
                                   PaiseFromRupees(stake.WinAmt).value_or(0)});
        seed.Stakes.push_back(std::move(list));
    }
    seed.ShopPlans = config.ShopPlans;
    seed.Gifts = config.Gifts;
    seed.Banners = config.Banners;
    seed.Notices = config.Notices;
    seed.GameRules = config.GameRules;
    // Taken from MakeConfiguredContent so that seeding and the content applied at every start use
    // the same keys and texts.
    seed.Content = MakeConfiguredContent(config).Content;
    seed.ReferralCodes = config.ReferralCodes;
    return seed;
}

// Unlike the stakes, these values need no conversion. The three single texts are stored under the
// content keys declared in the header, so whatever looks them up has to use those constants.
ConfiguredContent MakeConfiguredContent(const ServerConfig& config) {
    ConfiguredContent content;
    content.Banners = config.Banners;
    content.Notices = config.Notices;
    content.Content = {{std::string(kContentLeaderboardRules), config.LeaderboardRules},
                       {std::string(kContentReferLeaderboardImg), config.ReferLeaderboardImg},
                       {std::string(kContentWinLeaderboardImg), config.WinLeaderboardImg}};
    return content;
}

}  // namespace ludo::server
