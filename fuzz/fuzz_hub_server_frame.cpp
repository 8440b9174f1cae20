// The client's reading of what a hub server sends: frames, the negotiate and the start replies.
#include "fuzz/FuzzInput.h"
#include "platform/hub/HubProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = ludo::fuzz::Text(data, size);
    (void)ludo::hub::ParseServerFrame(text);
    (void)ludo::hub::ParseNegotiateReply(text);
    (void)ludo::hub::CheckStartReply(text);
    return 0;
}
