// Leaderboards by period and the win history of the profile.
#include <chrono>

#include "core/text/MobileMask.h"
#include "server/rpc/RpcHandlers.h"
#include "server/rpc/Validation.h"

namespace ludo::server::rpc {

namespace {

using namespace std::chrono;

// Counted back from last month: PreviousMonths starts at 1, so the running month is never among
// them.
constexpr int kPreviousMonths = 3;
// Indexed by month number minus one, so the calendar order must stay.
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// A span in UTC seconds. For months and days `to` is the first second after the span, so
// neighbouring periods share that value.
struct Period {
    UnixSeconds from = 0;
    UnixSeconds to = 0;
    std::string label;
};

UnixSeconds Seconds(sys_days day) { return duration_cast<seconds>(day.time_since_epoch()).count(); }

// The calendar month `offset` months from the one holding `now` (UTC).
Period Month(UnixSeconds now, int offset) {
    year_month_day today{floor<days>(sys_seconds{seconds{now}})};
    // Adding to a year_month carries over the year, so January 2025 with offset -1 gives December
    // 2024. With no day in the sum, the 31st cannot land on a date the target month lacks.
    year_month month = year_month{today.year(), today.month()} + months{offset};
    Period p;
    p.from = Seconds(sys_days{month / 1});
    p.to = Seconds(sys_days{(month + months{1}) / 1});
    p.label = std::string(kMonthNames[static_cast<unsigned>(month.month()) - 1]) + " " +
              std::to_string(static_cast<int>(month.year()));
    return p;
}

// CurrentMonth and Month give the same range. LastMonth gets here only from the win board, as
// GetLeaderboardList hands it on before calling this.
Period PeriodOf(LEADERBOARD_PERIOD period, UnixSeconds now) {
    switch (period) {
        case LEADERBOARD_PERIOD::CurrentMonth:
        case LEADERBOARD_PERIOD::Month: return Month(now, 0);
        case LEADERBOARD_PERIOD::LastMonth: return Month(now, -1);
        case LEADERBOARD_PERIOD::Daily: {
            sys_days today = floor<days>(sys_seconds{seconds{now}});
            // The first ten characters of FormatTime's text are the date, which becomes the label.
            return {Seconds(today), Seconds(today + days{1}), FormatTime(Seconds(today)).substr(0, 10)};
        }
        case LEADERBOARD_PERIOD::All: break;
    }
    // Reached by All and by any value without a case of its own, so the function always returns a
    // range.
    return {0, std::numeric_limits<UnixSeconds>::max(), "All time"};
}

// The picture as the board row expects it: a built-in picture id, or an upload's file name.
std::string BoardPic(const std::string& pPic) {
    // Up to six characters count as a built-in id, less its extension: "12.png" gives "12".
    // Without a dot, find returns npos and substr keeps the whole text.
    if (pPic.size() <= 6) return pPic.substr(0, pPic.find('.'));
    // The query and fragment go first, or a slash inside them would be taken for the last path
    // separator: "/up/a.png?v=1/2" must give "a.png", not "2".
    auto path = pPic.substr(0, pPic.find_first_of("?#"));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every player sees every row, so a number goes out masked (see core/text/MobileMask.h).
std::string MaskedMobile(const std::string& mobNo) { return HideMobileNumber(mobNo); }

// Rank is the row's position counted from 1, so the rows must arrive in board order, and equal
// points still get different ranks.
std::vector<LeaderboardModel> Rows(const std::vector<LeaderRow>& rows) {
    std::vector<LeaderboardModel> out;
    std::int64_t rank = 0;
    for (const auto& r : rows) out.push_back({r.UserId, r.Name, ++rank, r.Points, BoardPic(r.PPic), MaskedMobile(r.MobNo)});
    return out;
}

// Newest month first. Months without rows are left out, so the list may be shorter than
// kPreviousMonths or empty, while one failed read drops the whole result.
Result<std::vector<LeaderBoardPrevious>> PreviousMonths(Env& env) {
    std::vector<LeaderBoardPrevious> months;
    auto img = env.storage.GetContent(kContentReferLeaderboardImg);
    if (!img) return Error{img.error()};
    for (int back = 1; back <= kPreviousMonths; ++back) {
        Period p = Month(env.Now(), -back);
        auto rows = env.storage.ReferralLeaderboard(p.from, p.to, env.config.LeaderboardSize);
        if (!rows) return Error{rows.error()};
        if (rows->empty()) continue;
        LeaderBoardPrevious month{*img, p.label, {}};
        std::int64_t rank = 0;
        // Ranks restart at 1 for each month. The fields are filled by position, and the user id
        // comes last here, unlike in Rows.
        for (const auto& r : *rows)
            month.Players.push_back({r.Name, p.label, ++rank, r.Points, BoardPic(r.PPic), MaskedMobile(r.MobNo), r.UserId});
        months.push_back(std::move(month));
    }
    return months;
}

// The period named under "Time" (a member name or its number).
std::optional<LEADERBOARD_PERIOD> ReadPeriod(const RpcMap& map) {
    return json::EnumFromText<LEADERBOARD_PERIOD>(MapText(map, "Time"));
}

}  // namespace

Answer GetLeaderboardList(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    auto period = ReadPeriod(map);
    if (!period) return Answer::Refuse("Invalid leaderboard period!");
    // The call is handed on whole, so GetLeaderboardPrevious authorizes it again and reads its own
    // map.
    if (*period == LEADERBOARD_PERIOD::LastMonth) {
        // Past months go to the client's previous-month list, which only this reply name fills.
        Answer answer = GetLeaderboardPrevious(env, call);
        // Set whatever the Status, so refusals and failures carry this reply name too.
        answer.Method = std::string(RPC::LEADER_BOARD_PREVIOUS);
        return answer;
    }
    Period p = PeriodOf(*period, env.Now());
    auto rows = env.storage.ReferralLeaderboard(p.from, p.to, env.config.LeaderboardSize);
    if (!rows) return Failed(env, "leaderboard", rows.error());
    auto img = env.storage.GetContent(kContentReferLeaderboardImg);
    auto rules = env.storage.GetContent(kContentLeaderboardRules);
    // Both reads have run by now; if both failed, the image's error is the one logged.
    if (!img || !rules) return Failed(env, "leaderboard", !img ? img.error() : rules.error());
    return Answer::Ok(json::ToJson(LeaderboardDataModel{*img, *rules, Rows(*rows)}));
}

// "Time" is not read here, so a direct call and one passed on by GetLeaderboardList build the same
// list.
Answer GetLeaderboardPrevious(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    auto months = PreviousMonths(env);
    if (!months) return Failed(env, "leaderboard previous", months.error());
    return Answer::Ok(json::ToJson(*months));
}

// LastMonth is an ordinary range here, answered under the request's own name. The reply carries
// the period's name beside its label, because Month and CurrentMonth share a label.
Answer GetWinLeaderboardList(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    auto period = ReadPeriod(map);
    if (!period) return Answer::Refuse("Invalid leaderboard period!");
    Period p = PeriodOf(*period, env.Now());
    auto rows = env.storage.WinLeaderboard(p.from, p.to, env.config.LeaderboardSize);
    if (!rows) return Failed(env, "win leaderboard", rows.error());
    auto img = env.storage.GetContent(kContentWinLeaderboardImg);
    if (!img) return Failed(env, "win leaderboard", img.error());
    return Answer::Ok(
        json::ToJson(LeaderBoardWin{p.label, std::string(json::EnumName(*period)), *img, Rows(*rows)}));
}

Answer GetGameWinDetails(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    auto type = json::EnumFromText<GameWinType>(MapText(map, "WinType"));
    if (!type) return Answer::Refuse("Invalid game type!");
    // The id comes from the authorized user record, so callers see only their own history.
    auto rows = env.storage.ListGameDetails(caller.user->UserId, *type);
    if (!rows) return Failed(env, "getgamewindetails", rows.error());
    std::vector<GameDetails> list;
    // Amounts and times go out as text, and a time of 0 becomes an empty string. No rows gives an
    // empty list with an Ok status.
    for (const auto& r : *rows)
        list.push_back({r.Game, r.UserId, PaiseText(r.Bet), std::to_string(r.WinRank), PaiseText(r.Win),
                        FormatTime(r.PlayedAt), FormatTime(r.WonAt)});
    return Answer::Ok(json::ToJson(list));
}

}  // namespace ludo::server::rpc
