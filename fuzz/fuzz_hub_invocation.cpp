// The server's reading of a client's hub frame: {"H","M","A","I"} without building a tree.
#include "fuzz/FuzzInput.h"
#include "server/hub/SignalRProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto invocation = ludo::server::signalr::ParseInvocation(ludo::fuzz::Text(data, size));
    if (invocation) {
        // What the server writes back must be made from whatever was read.
        (void)ludo::server::signalr::ResultFrame(invocation->id, ludo::server::InvokeResult::Failure(invocation->method));
    }
    return 0;
}
