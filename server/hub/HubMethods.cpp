/*
 * Registers handlers under lower-cased names and picks one per call by name and argument count,
 * scanning the entries in the order they were added.
 */
#include "server/hub/HubMethods.h"

#include "server/hub/Http.h"

namespace ludo::server {

void HubMethods::Add(std::string name, int argumentCount, Handler handler) {
    entries_.push_back({ToLower(name), argumentCount, std::move(handler)});
}

InvokeResult HubMethods::Dispatch(const std::string& connectionId, const std::string& method,
                                  std::vector<std::string> args) const {
    const std::string lower = ToLower(method);
    const Entry* any = nullptr;
    for (const auto& e : entries_) {
        if (e.lowerName != lower) continue;
        if (e.argumentCount == static_cast<int>(args.size())) return e.handler(connectionId, args);
        // Only remembered, since an exact count further on still wins; among several any-count
        // entries the first added is used.
        if (e.argumentCount == kAnyArgumentCount && !any) any = &e;
    }
    if (any) return any->handler(connectionId, args);
    return InvokeResult::Failure("'" + method + "' method could not be resolved.");
}

}  // namespace ludo::server
