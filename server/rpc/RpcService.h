#pragma once
// RpcService: the back end's answer to every RPC envelope (Type RPC) of the catalogue, as a pure
// request -> reply function over Storage; no sockets, so tests call it directly.
//
// Handle(ctx, request) returns the reply (Type RPC, Method = the request's name as sent, Status,
// Message, Data = the reply record) and any messages to push to the same connection after it
// (the banner list after a sign-in). Refusals are replies with Status false and a Message for
// the user's toast; they change nothing.
//
// Safety rules it keeps for every name:
//   - A connection acts only as the user who signed in on it (ctx.userId): a request naming
//     another UserId or Guid is refused, and so is any user request before a sign-in.
//   - Codes and credentials never appear in replies or logs: OtpResModel.Otp is always empty,
//     profile replies carry no PIN, and "retrievepin" sends a new PIN through the OtpSender.
//   - What costs a message, a key derivation or a guess is limited per number, per connection
//     and per source address (ServerConfig::Limits), and refused before the work is done.
//   - OTPs are single-use, expire, and allow a limited number of wrong tries. An automatic
//     sign-in replays the code of the last OTP sign-in; it is accepted only from the same
//     mobile number and DeviceId (a device-bound credential), never as a reusable code.
//
// Threading: Handle may be called from several threads at once for different connections. It
// blocks on Storage, so call it from a worker, not from a connection strand; calls for one
// connection must not overlap (ctx is theirs alone).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/Envelope.h"
#include "core/wire/RpcLobbyRecords.h"
#include "server/rpc/AbuseLimits.h"
#include "server/rpc/ConnectionContext.h"

namespace ludo::server {

class Storage;
class OtpSender;
class KycUploadTokens;
struct ServerConfig;

// Live counts that only the room service knows. Without one, the counts come from the stored
// current games (Storage::SetCurrentGame).
class PresenceSource {
public:
    virtual ~PresenceSource() = default;
    virtual OnlinePlayers OnlineCounts() = 0;
    // Players searching at a stake lobby such as "ONLINE_CLASSIC_2_10".
    virtual int WaitingAt(std::string_view lobbyName) = 0;
    // True while the user holds a seat in that room (a stored current game may outlive its
    // room: a server restart forgets every room).
    virtual bool HasSeat(std::string_view userId, std::string_view roomId) = 0;
};

struct RpcServiceOptions {
    std::function<std::int64_t()> now;              // Unix seconds; the system clock when empty
    std::function<void(std::string_view)> log;      // refusal causes and store failures; never values
    PresenceSource* presence = nullptr;             // not owned; must outlive the service
    KycUploadTokens* kycTokens = nullptr;           // not owned; without it no KYC token is issued
};

struct RpcOutcome {
    BaseDataModel reply;
    std::vector<BaseDataModel> pushes;  // for the same connection, after the reply
};

class RpcService {
public:
    // All references must outlive the service.
    RpcService(Storage& storage, const ServerConfig& config, OtpSender& otpSender, RpcServiceOptions options = {});

    RpcOutcome Handle(ConnectionContext& ctx, const BaseDataModel& request);

    // Server-initiated messages, for the room service to push: a forced sign-out, and the
    // current banner list (Status false when the store could not be read).
    BaseDataModel MakeLogout(std::string message) const;
    BaseDataModel MakeBannerList();

private:
    Storage& storage_;
    const ServerConfig& config_;
    OtpSender& otpSender_;
    RpcServiceOptions options_;
    AbuseLimits limits_;  // counters of Config().Limits, shared by every connection
};

}  // namespace ludo::server
