// The query of the SignalR commands (negotiate, connect, reconnect, start, abort, ping): the
// path, the decoded fields and what the server reads from them, the connection token included.
#include "fuzz/FuzzInput.h"
#include "server/hub/Http.h"
#include "server/hub/SignalRProtocol.h"

namespace sr = ludo::server::signalr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view path, query;
    ludo::server::SplitTarget(ludo::fuzz::Text(data, size), path, query);
    (void)sr::MatchCommand(ludo::server::NormalisePath(path), "/signalr");
    auto fields = ludo::server::DecodeForm(query, 64);
    if (!fields) return 0;
    static const sr::TokenSigner signer("fuzzing secret of thirty-two bytes");
    for (const auto& [name, value] : *fields) {
        if (name == "connectionData") (void)sr::CheckConnectionData(&value, "Event");
        else if (name == "transport") (void)sr::ParseTransport(&value);
        else if (name == "messageId") (void)sr::ParseMessageId(value);
        else if (name == "clientProtocol") (void)sr::ResolveProtocolVersion(&value);
        else if (name == "connectionToken") (void)signer.Verify(value);
    }
    return 0;
}
