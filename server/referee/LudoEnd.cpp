// LudoPlugin: the end — leaving and being put out, ranks, the result, the prizes.
#include <algorithm>

#include "core/crypto/Hash.h"
#include "server/referee/LudoPlugin.h"
#include "server/storage/Storage.h"

namespace ludo::server {

int LudoPlugin::ActiveCount() const {
    int n = 0;
    for (const auto& s : seats_) n += s.state == PlayerState::ACTIVE ? 1 : 0;
    return n;
}

int LudoPlugin::LastFreeRank() const {
    for (int rank = static_cast<int>(seats_.size()); rank >= 1; --rank) {
        bool taken = false;
        for (const auto& s : seats_) taken = taken || s.rank == rank;
        if (!taken) return rank;
    }
    return static_cast<int>(seats_.size());
}

void LudoPlugin::OnLeaveRequest(RoomContext& room, Seat& seat) {
    ToUser(room, seat.UserId, LEventCode::GAME_LEAVE_RESPONSE, json::Json::object());
    switch (phase_) {
        case Phase::Playing:
            if (seat.state == PlayerState::ACTIVE) PutOut(room, seat, false);
            return;
        case Phase::Starting: seat.leaving = true; return;
        case Phase::Finished:
        case Phase::Closed: return;
        default: RemoveSeat(room, seat.UserId); return;  // before the start: it costs nothing
    }
}

void LudoPlugin::PutOut(RoomContext& room, Seat& seat, bool tellSelf) {
    if (seat.state != PlayerState::ACTIVE) return;
    seat.state = PlayerState::INACTIVE;
    seat.rank = LastFreeRank();
    seat.autoRoll = false;
    board_[static_cast<size_t>(seat.Pos)] = rules::kPawnsInYard;  // off the board: nothing can land on them
    log_.Rank(room.Now(), seat.UserId, seat.rank);
    FlushLog();
    const PlayerInfoModel out{seat.UserId, seat.Pos};
    if (tellSelf) ToAll(room, LEventCode::STANDUP_RESPONSE, out);
    else ToOthers(room, seat.UserId, LEventCode::STANDUP_RESPONSE, out);
    if (EndIfDecided(room)) return;
    if (seat.Pos == turnPos_) {
        CancelClock(room);
        NextTurn(room);
    }
}

void LudoPlugin::RankFinisher(RoomContext& room, Seat& seat) {
    seat.state = PlayerState::WIN;
    seat.rank = nextRank_++;
    log_.Rank(room.Now(), seat.UserId, seat.rank);
    FlushLog();
}

bool LudoPlugin::EndIfDecided(RoomContext& room) {
    if (phase_ != Phase::Playing || ActiveCount() > 1) return false;
    EndMatch(room);
    return true;
}

void LudoPlugin::EndMatch(RoomContext& room) {
    if (phase_ != Phase::Playing) return;
    CancelClock(room);
    step_ = Step::None;
    // Those still playing take the ranks left: by how far their token came in the one-token
    // game (ties by seat), in seat order otherwise (only one is left then).
    std::vector<Seat*> left;
    for (auto& s : seats_)
        if (s.state == PlayerState::ACTIVE) left.push_back(&s);
    auto progress = [this](const Seat* s) {
        int best = -1;
        for (int i = 0; i < PawnsInPlay(); ++i) best = std::max(best, board_[static_cast<size_t>(s->Pos)][i]);
        return best;
    };
    std::stable_sort(left.begin(), left.end(), [&](const Seat* a, const Seat* b) {
        const int pa = progress(a), pb = progress(b);
        return pa != pb ? pa > pb : a->Pos < b->Pos;
    });
    for (Seat* s : left) {
        s->state = PlayerState::WIN;
        s->rank = nextRank_++;
        log_.Rank(room.Now(), s->UserId, s->rank);
    }
    std::vector<const Seat*> ranked;
    for (const auto& s : seats_) ranked.push_back(&s);
    std::stable_sort(ranked.begin(), ranked.end(), [](const Seat* a, const Seat* b) { return a->rank < b->rank; });

    std::vector<LWinningDataModel> result;
    std::vector<HandRank> ranks;
    MatchFinishRecord finish;
    finish.HandId = handId_;
    finish.Now = host_.UnixNow();
    const GameWinType winType = table_.gameType == GameType::PRIVATE ? GameWinType::PRIVATE
                                : table_.MaxPlayer == 2             ? GameWinType::TWO_PLAYER
                                                                    : GameWinType::FOUR_PLAYER;
    const std::string game = std::string(json::EnumName(table_.gameMode)) + " " + std::to_string(table_.MaxPlayer) + " Players";
    for (const Seat* s : ranked) {
        const Paise prize = s->rank == 1 ? win_ : 0;
        result.push_back({s->UserId, s->Name, s->rank, s->Pos, RupeesFromPaise(prize), s->PicUrl});
        ranks.push_back({s->UserId, s->rank, RupeesFromPaise(prize)});
        finish.Results.push_back({s->UserId, winType, game, bet_, s->rank, prize, startedUnix_, finish.Now});
    }
    log_.End(room.Now(), ranks);
    FlushLog(true);
    finish.HandJson = json::ToJsonText(log_.hand);
    phase_ = Phase::Finished;
    // The result goes out once the prizes are booked, so a player who sees a prize finds it in
    // the balance. The work may outlive the room (everyone leaves at once): it touches the host only.
    host_.RunStorage(room.GetRoom().RoomId, [host = &host_, finish, result](Storage& storage) -> RefereeHost::Continuation {
        auto done = storage.FinishMatch(finish);
        std::string failure = !done ? done.error() : !*done ? "the match is no longer running" : "";
        if (!failure.empty()) host->Log("referee: the result of match " + finish.HandId + " was not booked: " + failure);
        return [result](RoomContext& c) { ToAll(c, LEventCode::SET_WINNER, result); };
    });
}

}  // namespace ludo::server
