#pragma once
// Reply records of the leaderboard RPCs: the referral board of a period, past months and the
// winnings board.
#include <cstdint>
#include <string>
#include <vector>

#include "core/json/Json.h"

namespace ludo {

// One ranked player. `Pic` is a built-in picture id (fewer than 3 characters) or the file name
// of an uploaded picture under the contact data's BaseUrl + "uploads/profile/".
struct LeaderboardModel {
    std::string UserId;
    std::string Name;
    std::int64_t Rank = 0;
    double Points = 0;
    std::string Pic;
    std::string MobNo;
};
LUDO_RECORD(LeaderboardModel, UserId, Name, Rank, Points, Pic, MobNo)

// One ranked player of a past month (same facts, its own field order).
struct LeaderboardModelPrevious {
    std::string Name;
    std::string MonthYear;
    std::int64_t Rank = 0;
    double Points = 0;
    std::string Pic;
    std::string MobNo;
    std::string UserId;
};
LUDO_RECORD(LeaderboardModelPrevious, Name, MonthYear, Rank, Points, Pic, MobNo, UserId)

// "getleaderboardlist" reply. `Rules` is kept, not shown.
struct LeaderboardDataModel {
    std::string Img;  // banner address
    std::string Rules;
    std::vector<LeaderboardModel> LeaderBoardData;
};
LUDO_RECORD(LeaderboardDataModel, Img, Rules, LeaderBoardData)

// "getwinleaderboardlist" reply.
struct LeaderBoardWin {
    std::string Date;
    std::string Type;
    std::string Img;
    std::vector<LeaderboardModel> LeaderBoardData;
};
LUDO_RECORD(LeaderBoardWin, Date, Type, Img, LeaderBoardData)

// One month of a "getleaderboardlistprevious" reply (the reply is a list of these).
struct LeaderBoardPrevious {
    std::string Img;
    std::string MonthYear;
    std::vector<LeaderboardModelPrevious> Players;
};
LUDO_RECORD(LeaderBoardPrevious, Img, MonthYear, Players)

}  // namespace ludo
