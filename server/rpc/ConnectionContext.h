#pragma once
// ConnectionContext: who is on the other end of one hub connection, as far as the RPC service
// is concerned. The hub layer makes one per connection and passes it to every RpcService::Handle
// call of that connection; a successful sign-in ("loginuser", "registeruser") fills `userId`,
// and from then on the connection acts only as that user.
//
// Threading: belongs to its connection. Calls for one connection must not overlap (run them in
// order on one worker queue per connection); different connections need no coordination.
#include <string>

namespace ludo::server {

struct ConnectionContext {
    std::string connectionId;  // the hub's connection id, kept for peer records and logs
    std::string remoteAddress; // the peer's IP address, for the limits per source; empty when unknown
    std::string userId;        // empty until a sign-in succeeds on this connection
    std::string deviceId;      // the DeviceId sent with that sign-in
    std::string loginKey;      // what the user signed in with: mobile number or Google id

    bool IsSignedIn() const { return !userId.empty(); }
    void SignOut() {
        userId.clear();
        loginKey.clear();
    }
};

}  // namespace ludo::server
