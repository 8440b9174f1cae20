// Every record of the wire (event payloads, RPC requests and replies, room options, HTTP and
// start-up replies) read from JSON text, through the tree and through the tree-free reader the
// receive path uses. The first byte picks the record; a record read back must write again.
#include "core/json/Json.h"
#include "core/wire/AccountRecords.h"
#include "core/wire/Envelope.h"
#include "core/wire/EventPayloads.h"
#include "core/wire/GameRecords.h"
#include "core/wire/HttpRecords.h"
#include "core/wire/OnlineRecords.h"
#include "core/wire/Rooms.h"
#include "core/wire/RpcAccountRecords.h"
#include "core/wire/RpcGameInfoRecords.h"
#include "core/wire/RpcLeaderboardRecords.h"
#include "core/wire/RpcLobbyRecords.h"
#include "core/wire/RpcRecords.h"
#include "core/wire/RpcRequest.h"
#include "core/wire/RpcWalletRecords.h"
#include "core/wire/StartupRecords.h"
#include "core/wire/TextMap.h"
#include "fuzz/FuzzInput.h"

namespace {

using namespace ludo;

// Reads the same text twice, by separate routes. The two results are not compared, so a difference
// between the readers goes unnoticed here; only a crash or a sanitizer report stops the run.
template <class T>
void Read(std::string_view text) {
    if (auto record = json::FromJsonText<T>(text)) (void)json::ToJsonText(*record);
    // This route has two gates: the text must parse as JSON, then the tree must fit T. Only a
    // record that passes both is written back.
    if (auto tree = json::Parse(text))
        if (auto record = json::FromJson<T>(*tree)) (void)json::ToJson(*record);
}

// A list of types used as a table: a type's position in the list is its selector.
template <class... T>
struct Records {
    static constexpr size_t kCount = sizeof...(T);
    // An index of kCount or more matches no type and reads nothing.
    static void ReadOne(size_t index, std::string_view text) {
        // The fold below runs left to right over the types, raising i for each and calling Read
        // only where it equals index. Index 2 passes LoginReqModel (0) and UserProfileModel (1)
        // and reads ContactModel.
        size_t i = 0;
        ((i++ == index ? Read<T>(text) : void()), ...);
    }
};

using All = Records<LoginReqModel, UserProfileModel, ContactModel, BannerDataModel, GiftModel, BaseDataModel,
                    BroadcastDataModel, TableInfoModel, LPawnDataModel, LPlayerData, LTurnModel, DiceRollData,
                    DiceInfoData, PlayerRankModel, PlayerPositionModel, LWinningDataModel, PawnClickData, HudDataModel,
                    EvenOddDataModel, RpcResponseModel, UploadMediaModel, SyncGameDataModel, TurnSkipDataModel,
                    PawnSelectenTimeDataModel, ReadyDataModel, HandIdDataModel, PrivateGameDataModel, MsgModel,
                    PlayerInfoModel, ChatModel, EmojiDataModel, Actor, LobbyInfo, RoomInfo, RoomOptions, OtpReqModel,
                    OtpResModel, RegisterReqModel, RetrievePinReqModel, RetrievePinResModel, EditProfileReqModel,
                    EditProfileResModel, ChangePinReqModel, ChangePinResModel, GameDetails, GameInfoResModel,
                    LeaderboardModel, LeaderboardModelPrevious, LeaderboardDataModel, LeaderBoardWin,
                    LeaderBoardPrevious, OnlineGameBetReqModel, OnlineGameBetResModel, CreatePvtTblReqModel,
                    CreatePvtTblResModel, JoinPvtTblReqModel, PvtTblInfoModel, CurrentGameDataModel, OnlinePlayers,
                    NoticeModel, GameRulesModel, UpdateAppModel, RpcRequestModel, UserAccountDetail,
                    UserCoinBalanceResModel, WithdrawAmountReqModel, WithdrawAmountResModel, WithdrawHistoryModel,
                    KycModel, PlanModel, MaintenanceModel, UpdateModel, MaintenanceUpdateModel, TextMap,
                    std::vector<LPlayerData>, std::vector<LeaderBoardPrevious>>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no selector, and size - 1 would wrap round to a huge length.
    if (size == 0) return 0;
    // The modulo keeps every byte value in range: with 76 records, byte 78 gives 2. Adding or
    // moving a type changes which record a stored input selects.
    All::ReadOne(data[0] % All::kCount, ludo::fuzz::Text(data + 1, size - 1));
    return 0;
}
