// LudoPlugin: the turn cycle — turns and their clocks, the dice, pawn choices and moves, the
// power-ups, and what a returning player is told.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/rules/ClassicBoard.h"
#include "core/rules/ComputerRules.h"
#include "server/referee/FairDice.h"
#include "server/referee/LudoPlugin.h"
#include "server/storage/Storage.h"

namespace ludo::server {

namespace {

// A decimal integer field of a request map; nullopt when it is missing or not a whole number.
std::optional<int> IntField(const TextMap& map, std::string_view key) {
    // Signs and digits only: from_chars takes a leading minus but not a plus or a space.
    const std::string* text = FindText(map, key);
    // Nine characters at most, so the largest value is 999999999, which fits a 32-bit int.
    if (!text || text->empty() || text->size() > 9) return std::nullopt;
    int value = 0;
    auto [p, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The end pointer must reach the end of the text; "12a" parses as 12 but stops early and is
    // refused.
    if (ec != std::errc() || p != text->data() + text->size()) return std::nullopt;
    return value;
}

// Absent and unreadable values both give nullopt, so a caller can tell them from an explicit
// false.
std::optional<bool> BoolField(const TextMap& map, std::string_view key) {
    const std::string* text = FindText(map, key);
    if (!text) return std::nullopt;
    if (*text == "True" || *text == "true") return true;
    if (*text == "False" || *text == "false") return false;
    return std::nullopt;
}

// Rounds up, so 3.2 seconds left is told as 4, and a deadline already past gives 0. The tiny
// subtraction keeps floating-point noise from turning a clean 10 into 11.
int SecondsLeft(double ends, double now) { return static_cast<int>(std::max(0.0, std::ceil(ends - now - 1e-9))); }

}  // namespace

// Scales the pauses between steps. The roll and pawn-choice limits go to Schedule unscaled, so
// PauseScale does not shorten a player's time to act.
double LudoPlugin::Pause(double seconds) const { return seconds * host_.Config().PauseScale; }

// The plugin keeps one pending step at a time: scheduling a new one cancels the old. This is how a
// roll or a move stops the timeout that was waiting for it.
void LudoPlugin::Schedule(RoomContext& room, double seconds, std::function<void(RoomContext&)> step) {
    CancelClock(room);
    clock_ = room.Schedule(seconds, [this, step = std::move(step)](RoomContext& c) {
        // Cleared before the step runs, because the step often schedules the next one; clearing
        // afterwards would lose the new clock's id and leave it impossible to cancel.
        clock_ = 0;
        step(c);
    });
}

// Zero stands for no pending clock, so calling this twice does no harm.
void LudoPlugin::CancelClock(RoomContext& room) {
    if (clock_) room.Cancel(clock_);
    clock_ = 0;
}

// Looks at the next roll without using it up. It must feed FairDiceValue the same seed, hand,
// index and choice as Roll does, or the value announced for the turn would differ from the one
// rolled.
int LudoPlugin::UpcomingValue(const Seat& seat) const {
    const NumberChoice choice = seat.eoCount > 0 ? seat.choice : NumberChoice::ALL;
    return FairDiceValue(seed_, handId_, nextRoll_, choice);
}

// Reads clockEnds_, so a new turn must set its deadline before building the model.
LTurnModel LudoPlugin::TurnModel(const Seat& seat, bool setTimer, double now) const {
    LTurnModel turn;
    turn.UserId = seat.UserId;
    turn.Pos = seat.Pos;
    turn.TableActionTime = host_.Config().ActionTime;
    turn.ActionTime = SecondsLeft(clockEnds_, now);
    turn.IsWin = false;
    turn.DiceNumber = UpcomingValue(seat);
    turn.SetTimer = setTimer;
    return turn;
}

// ---- turns -----------------------------------------------------------------------------------

void LudoPlugin::BeginTurn(RoomContext& room, int pos) {
    Seat* seat = SeatAt(pos);
    if (!seat || phase_ != Phase::Playing) return;
    // The run of sixes survives an extra turn of the same seat and is dropped when the turn goes
    // to another one.
    if (pos != turnPos_) sixes_ = 0;
    turnPos_ = pos;
    step_ = Step::AwaitRoll;
    dice_ = 0;
    // An even or odd choice lasts for one roll, so each turn starts from ALL.
    seat->choice = NumberChoice::ALL;
    const RefereeConfig& config = host_.Config();
    clockTotal_ = config.ActionTime;
    clockEnds_ = room.Now() + config.ActionTime;
    const LTurnModel turn = TurnModel(*seat, true, room.Now());
    ToAll(room, LEventCode::SET_PLAYER_TURN, turn);
    log_.Turn(room.Now(), seat->UserId, pos, turn.DiceNumber);
    FlushLog();
    // An auto-rolling seat is rolled for after a short pause; the others get the full action time
    // before RollTimedOut.
    if (seat->autoRoll) Schedule(room, Pause(config.TurnPause), [this](RoomContext& c) { ServerRoll(c); });
    else Schedule(room, config.ActionTime, [this](RoomContext& c) { RollTimedOut(c); });
}

// Tries the seats after the current one in order and the current one last. With four colours and
// turnPos_ 2 the order is 3, 0, 1, 2, so a sole active player gets the turn again.
void LudoPlugin::NextTurn(RoomContext& room) {
    if (phase_ != Phase::Playing) return;
    for (int step = 1; step <= rules::kColorCount; ++step) {
        const int pos = (turnPos_ + step) % rules::kColorCount;
        const Seat* seat = SeatAt(pos);
        if (seat && seat->state == PlayerState::ACTIVE) return BeginTurn(room, pos);
    }
}

void LudoPlugin::RollTimedOut(RoomContext& room) {
    Seat* seat = SeatAt(turnPos_);
    if (!seat || step_ != Step::AwaitRoll) return;
    if (seat->autoRoll) return Roll(room, true);
    // A missed roll is a skipped turn: no dice is rolled for it.
    seat->skipped += 1;
    ToAll(room, LEventCode::TURN_SKIP, TurnSkipDataModel{seat->UserId, seat->Pos, seat->skipped});
    log_.Skip(room.Now(), seat->UserId, seat->skipped);
    FlushLog();
    // Reaching the table's limit puts the player out in place of passing the turn here, hence the
    // return before NextTurn.
    if (seat->skipped >= table_.MaxTurnSkip) return PutOut(room, *seat, true);
    NextTurn(room);
}

void LudoPlugin::ServerRoll(RoomContext& room) {
    if (step_ == Step::AwaitRoll) Roll(room, true);
}

// The client's message only asks for a roll. Its DiceNumber is compared and logged when it
// differs, but Roll works out the value itself, so a missing number does not stop the roll.
void LudoPlugin::OnDiceRoll(RoomContext& room, Seat& seat, const ReceivedEnvelope& event) {
    if (phase_ != Phase::Playing || step_ != Step::AwaitRoll || seat.Pos != turnPos_)
        return Ignore(seat, "ON_DICE_ROLL", "not the user's roll");
    auto data = ReadData<TextMap>(event);
    auto told = data ? IntField(*data, "DiceNumber") : std::nullopt;
    if (told && *told != UpcomingValue(seat))
        host_.Log("referee: ON_DICE_ROLL of user " + seat.UserId + " named " + std::to_string(*told) +
                  "; the dice shows the server's value");
    Roll(room, false);
}

void LudoPlugin::Roll(RoomContext& room, bool byServer) {
    Seat* seat = SeatAt(turnPos_);
    if (!seat) return;
    const NumberChoice choice = seat->eoCount > 0 ? seat->choice : NumberChoice::ALL;
    // Takes the index and moves on in one step; from here UpcomingValue speaks of the following
    // roll.
    const std::uint64_t k = nextRoll_++;
    dice_ = FairDiceValue(seed_, handId_, k, choice);
    step_ = Step::Rolled;
    log_.Roll(room.Now(), static_cast<long long>(k), seat->UserId, choice, dice_);
    FlushLog();
    const DiceRollData roll{seat->UserId, seat->Pos, dice_};
    // The roller's own tap already shows its dice; the others (all, for a server roll) are told.
    if (byServer) ToAll(room, LEventCode::ON_DICE_ROLL_RESPONSE, roll);
    else ToOthers(room, seat->UserId, LEventCode::ON_DICE_ROLL_RESPONSE, roll);
    // A use is spent only when the roll was really narrowed to even or odd; a roll with ALL leaves
    // eoCount alone.
    if (choice != NumberChoice::ALL) {
        seat->eoCount -= 1;
        ToUser(room, seat->UserId, LEventCode::UPDATE_EVEN_ODD_COUNT,
               EvenOddDataModel{seat->UserId, seat->eoCount, RupeesFromPaise(seat->Coins),
                                table_.IsEvenOddEnable && seat->eoPurchases < host_.Config().EvenOddPurchases});
    }
    seat->choice = NumberChoice::ALL;
    // Counts sixes in a row: 6, 6, 4 gives 1, 2, 0. AfterRoll and OnPawnClick test the count
    // before a pawn may move.
    sixes_ = dice_ == 6 ? sixes_ + 1 : 0;
    // Replaces the roll clock, so RollTimedOut cannot fire for a turn already rolled.
    Schedule(room, Pause(host_.Config().RollPause), [this](RoomContext& c) { AfterRoll(c); });
}

// Runs once the dice has been shown. A pawn click may come during that pause; MovePawn then
// cancels this step.
void LudoPlugin::AfterRoll(RoomContext& room) {
    Seat* seat = SeatAt(turnPos_);
    if (!seat || step_ != Step::Rolled) return;
    const double pass = Pause(host_.Config().TurnPause);
    // The count is cleared here as well as in BeginTurn, since a sole active player gets the next
    // turn at the same position, where BeginTurn would keep it.
    if (rules::IsSixLimitReached(sixes_)) {
        // The third six in a row is not played.
        sixes_ = 0;
        // Moving refuses both rolls and pawn clicks while the pause before the next turn runs.
        step_ = Step::Moving;
        return Schedule(room, pass, [this](RoomContext& c) { NextTurn(c); });
    }
    const auto& pawns = board_[static_cast<size_t>(seat->Pos)];
    const rules::MovablePawns movable = rules::FindMoveablePawns(pawns, dice_);
    // With nothing to move the turn passes even on a six; the extra turn is granted only in
    // AfterMove.
    if (movable.empty()) {
        step_ = Step::Moving;
        return Schedule(room, pass, [this](RoomContext& c) { NextTurn(c); });
    }
    // One choice on the board is the server's to move; a pawn to open from the yard the player taps.
    if (rules::IsSingleChoice(pawns, movable) && !rules::IsInYard(pawns[movable.First()]))
        return MovePawn(room, movable.First());
    step_ = Step::AwaitPawn;
    const int seconds = host_.Config().PawnSelectTime;
    clockTotal_ = seconds;
    clockEnds_ = room.Now() + seconds;
    // The clock has just started, so the total and the remaining seconds are the same;
    // SendTurnState sends the real remainder later.
    ToAll(room, LEventCode::PAWN_SELECTION_TIMER,
          PawnSelectenTimeDataModel{seat->UserId, seat->Pos, seconds, seconds, dice_, false});
    Schedule(room, seconds, [this](RoomContext& c) { PawnTimedOut(c); });
}

// A missed choice is played by the server and, unlike a missed roll, does not add to skipped. If
// the computer rules name no pawn, the first movable one goes.
void LudoPlugin::PawnTimedOut(RoomContext& room) {
    Seat* seat = SeatAt(turnPos_);
    if (!seat || step_ != Step::AwaitPawn) return;
    const auto choice = rules::ChooseComputerPawn(rules::ClassicBoard(), board_, seat->Pos, dice_);
    const int pawn = choice.pawn >= 0 ? choice.pawn : rules::FindMoveablePawns(board_[seat->Pos], dice_).First();
    if (pawn >= 0) MovePawn(room, pawn);
}

void LudoPlugin::OnPawnClick(RoomContext& room, Seat& seat, const ReceivedEnvelope& event) {
    auto data = ReadData<TextMap>(event);
    auto index = data ? IntField(*data, "Index") : std::nullopt;
    auto dice = data ? IntField(*data, "DiceNumber") : std::nullopt;
    if (!index || !dice) return Ignore(seat, "ON_PAWN_CLICK", "Index or DiceNumber is missing or not a number");
    // Rolled is accepted beside AwaitPawn, so a quick tap need not wait for AfterRoll to open the
    // choice.
    if (phase_ != Phase::Playing || seat.Pos != turnPos_ || (step_ != Step::Rolled && step_ != Step::AwaitPawn))
        return Ignore(seat, "ON_PAWN_CLICK", "not the user's move");
    // Catches a click meant for an earlier roll that arrives late.
    if (*dice != dice_) return Ignore(seat, "ON_PAWN_CLICK", "DiceNumber is not the rolled value");
    // In the pause after the roll AfterRoll has not yet cancelled a third six, so the limit is
    // tested here too; without it a quick tap would play that six.
    if (step_ == Step::Rolled && rules::IsSixLimitReached(sixes_))
        return Ignore(seat, "ON_PAWN_CLICK", "a third six is not played");
    // The range is tested first, so Contains is asked only about a pawn in play.
    if (*index < 0 || *index >= PawnsInPlay() ||
        !rules::FindMoveablePawns(board_[static_cast<size_t>(seat.Pos)], dice_).Contains(*index))
        return Ignore(seat, "ON_PAWN_CLICK", "the pawn cannot move");
    MovePawn(room, *index);
}

// Carries out the current seat's move for a click, a timeout or a single choice. An illegal move
// returns before anything changes, so the running clock stays in force.
void LudoPlugin::MovePawn(RoomContext& room, int pawn) {
    Seat* seat = SeatAt(turnPos_);
    if (!seat) return;
    const rules::BoardTopology& topology = rules::ClassicBoard();
    const rules::MoveOutcome outcome = rules::ResolveMove(topology, board_, seat->Pos, pawn, dice_);
    if (!outcome.legal) return;
    CancelClock(room);
    step_ = Step::Moving;
    const double now = room.Now();
    ToAll(room, LEventCode::ON_PAWN_CLICK_RESPONSE,
          PawnClickData{seat->UserId, pawn, dice_, outcome.FromPos, outcome.ToPos});
    log_.Move(now, seat->UserId, pawn, outcome.FromPos, outcome.ToPos);
    // Captures are logged before ApplyMove, while board_ still holds the squares the victims stood
    // on.
    for (const rules::PawnRef& victim : outcome.captured) {
        const Seat* owner = SeatAt(victim.color);
        const int from = board_[static_cast<size_t>(victim.color)][static_cast<size_t>(victim.pawn)];
        log_.Capture(now, seat->UserId, owner ? owner->UserId : std::string(), victim.pawn, from);
    }
    FlushLog();
    rules::ApplyMove(board_, outcome);
    // Kept for AfterMove, which runs after the pause and needs to know what the move achieved.
    lastMove_ = outcome;
    const RefereeConfig& config = host_.Config();
    // The pause grows with the distance: from 10 to 15 is five step pauses, plus one capture pause
    // for each pawn taken. Leaving the yard counts as one step.
    const int squares = outcome.FromPos == rules::kYardPosition ? 1 : outcome.ToPos - outcome.FromPos;
    const double pause = Pause(squares * config.StepPause + outcome.captured.count * config.CapturePause);
    Schedule(room, pause, [this](RoomContext& c) { AfterMove(c); });
}

void LudoPlugin::AfterMove(RoomContext& room) {
    Seat* seat = SeatAt(turnPos_);
    if (!seat || phase_ != Phase::Playing) return;
    const rules::MoveOutcome& move = lastMove_;
    // Tested before the extra turn: a player with all pawns finished has nothing left to move, so
    // a six or a capture on that last move earns no further roll.
    if (move.finishedAllPawns) {
        if (table_.gameMode == GameMode::QUICK) {
            RankFinisher(room, *seat);
            return EndMatch(room);  // the first token home wins; the others by how far they came
        }
        RankFinisher(room, *seat);
        if (EndIfDecided(room)) return;
        return NextTurn(room);
    }
    rules::TurnFlags flags;
    flags.IsPlayerGet6 = dice_ == 6;
    flags.IsPlayerBite = move.IsPlayerBite();
    flags.IsPlayerPawnInWinBox = move.reachedWinBox;
    flags.Player6Count = sixes_;
    // The same position keeps sixes_, so after two sixes the next roll can still reach the limit.
    if (rules::HasExtraTurn(flags)) return BeginTurn(room, seat->Pos);
    NextTurn(room);
}

// ---- power-ups -------------------------------------------------------------------------------

void LudoPlugin::OnSetEvenOdd(RoomContext& room, Seat& seat, const ReceivedEnvelope& event) {
    auto data = ReadData<TextMap>(event);
    const std::string* name = data ? FindText(*data, "NumberType") : nullptr;
    auto choice = name ? json::EnumFromName<NumberChoice>(*name) : std::nullopt;
    if (!choice) return Ignore(seat, "SET_EVEN_ODD", "NumberType is not ALL, EVEN or ODD");
    if (phase_ != Phase::Playing || seat.Pos != turnPos_ || step_ != Step::AwaitRoll)
        return Ignore(seat, "SET_EVEN_ODD", "not before the user's roll");
    // Going back to ALL is allowed with no uses left, since it spends nothing.
    if (seat.eoCount <= 0 && *choice != NumberChoice::ALL) return Ignore(seat, "SET_EVEN_ODD", "no power-up left");
    // The value is worked out under both choices; the table is told again only if it changed. No
    // use is spent here, as Roll does that, so the player may switch until rolling.
    const int before = UpcomingValue(seat);
    seat.choice = *choice;
    const int after = UpcomingValue(seat);
    if (after == before) return;
    // Sent with SetTimer false because the roll clock runs on; only the value is new.
    ToAll(room, LEventCode::SET_PLAYER_TURN, TurnModel(seat, false, room.Now()));
    log_.Turn(room.Now(), seat.UserId, seat.Pos, after);
    FlushLog();
}

void LudoPlugin::OnPurchaseEvenOdd(RoomContext& room, Seat& seat) {
    const RefereeConfig& config = host_.Config();
    if (!table_.IsEvenOddEnable || phase_ != Phase::Playing || seat.state != PlayerState::ACTIVE)
        return Ignore(seat, "PURCHASES_EVEN_ODD", "the table offers no power-up now");
    // A new purchase waits until the earlier uses are spent and no other purchase is under way.
    if (seat.eoCount > 0 || seat.eoBuying) return Ignore(seat, "PURCHASES_EVEN_ODD", "uses are left");
    if (seat.eoPurchases >= config.EvenOddPurchases) {
        Flash(room, seat.UserId, "Out of Even-Odd Powerups!", MessageType::Flash);
        return;
    }
    auto cost = PaiseFromRupees(config.EvenOddCost);
    if (!cost) return;
    // Set before the debit is handed over, so a second request arriving before the answer is
    // refused and not charged as well.
    seat.eoBuying = true;
    // Copied because the answer comes later, when the seat reference may no longer hold; the
    // continuation looks the seat up again by id.
    const std::string userId = seat.UserId;
    host_.RunStorage(room.GetRoom().RoomId, [this, userId, cost = *cost](Storage& storage) -> RefereeHost::Continuation {
        auto paid = storage.DebitStake(userId, cost, "even-odd power-up");
        std::string failure = paid ? "" : paid.error();
        const bool accepted = paid && paid->accepted();
        // The balance is read only from an accepted debit; a storage failure and a refusal both
        // leave it at 0, and neither reaches the seat.
        const Paise coins = accepted ? paid->value.TotalCoins() : 0;
        return [this, userId, accepted, coins, failure](RoomContext& c) {
            Seat* s = FindSeat(userId);
            if (!failure.empty()) host_.Log("referee: the power-up of user " + userId + " was not charged: " + failure);
            if (!s) return;
            // Cleared on either result, so a refused player can try again.
            s->eoBuying = false;
            if (!accepted) return Flash(c, userId, "Insufficient coin to subscribe Even-Odd powerups!", MessageType::Flash);
            const RefereeConfig& config = host_.Config();
            s->eoPurchases += 1;
            s->eoCount += config.EvenOddCount;
            s->Coins = coins;
            ToUser(c, userId, LEventCode::PURCHASES_EVEN_ODD_RESPONSE,
                   EvenOddDataModel{userId, s->eoCount, RupeesFromPaise(coins), s->eoPurchases < config.EvenOddPurchases});
        };
    });
}

void LudoPlugin::OnAutoRoll(RoomContext& room, Seat& seat, const ReceivedEnvelope& event) {
    auto data = ReadData<TextMap>(event);
    auto on = data ? BoolField(*data, "IsDiceAuto") : std::nullopt;
    if (!on) return Ignore(seat, "SET_AUTO_DICE_ROLL", "IsDiceAuto is not True or False");
    if (!table_.IsEnableAutoDiceRoll) return Ignore(seat, "SET_AUTO_DICE_ROLL", "the table offers no auto roll");
    // Remembered for later turns, where BeginTurn and RollTimedOut read it.
    seat.autoRoll = *on;
    // Switched on during the player's own wait, it takes effect at once: the short pause replaces
    // the running roll clock.
    if (*on && phase_ == Phase::Playing && seat.Pos == turnPos_ && step_ == Step::AwaitRoll)
        Schedule(room, Pause(host_.Config().TurnPause), [this](RoomContext& c) { ServerRoll(c); });
}

// ---- a returning player ----------------------------------------------------------------------

void LudoPlugin::OnFocus(RoomContext& room, Seat& seat) {
    // The list is sent even when empty, outside a running or finished match. Board first, then the
    // turn, then the closing response.
    std::vector<SyncGameDataModel> sync;
    if (phase_ == Phase::Playing || phase_ == Phase::Finished)
        for (const auto& s : seats_) sync.push_back({s.UserId, s.Pos, PawnDataOf(s)});
    ToUser(room, seat.UserId, LEventCode::SYNC_GAME_DATA, sync);
    SendTurnState(room, seat, true);
    ToUser(room, seat.UserId, LEventCode::ON_APPLICATION_FOCUS_RESPONSE, json::Json::object());
}

// Tells one player whose move it is and how long is left. In Rolled and Moving nothing is sent, as
// no player's clock is running then.
void LudoPlugin::SendTurnState(RoomContext& room, const Seat& to, bool isJoiner) {
    if (phase_ != Phase::Playing) return;
    Seat* turn = SeatAt(turnPos_);
    if (!turn) return;
    if (step_ == Step::AwaitRoll) {
        ToUser(room, to.UserId, LEventCode::SET_PLAYER_TURN, TurnModel(*turn, true, room.Now()));
    } else if (step_ == Step::AwaitPawn) {
        // Sends the full length beside what remains: a 10 second choice with 3.2 left goes out as
        // 10 and 4.
        ToUser(room, to.UserId, LEventCode::PAWN_SELECTION_TIMER,
               PawnSelectenTimeDataModel{turn->UserId, turn->Pos, clockTotal_, SecondsLeft(clockEnds_, room.Now()),
                                         dice_, isJoiner});
    }
}

}  // namespace ludo::server
