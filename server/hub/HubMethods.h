#pragma once
// HubMethods: a table of hub methods by name (compared without regard to case) and argument
// count, the way hub methods are resolved on the wire. A host fills it before the server starts
// and calls Dispatch from OnInvoke; after that it is read-only and safe from any thread.
#include <functional>
#include <string>
#include <vector>

#include "server/hub/HubHost.h"

namespace ludo::server {

class HubMethods {
public:
    using Handler = std::function<InvokeResult(const std::string& connectionId, std::vector<std::string>& args)>;
    static constexpr int kAnyArgumentCount = -1;

    // Adds a method; a second entry of the same name with another argument count is an overload.
    void Add(std::string name, int argumentCount, Handler handler);

    // Runs the matching method, or answers the error text a client expects for an unknown one.
    InvokeResult Dispatch(const std::string& connectionId, const std::string& method,
                          std::vector<std::string> args) const;

private:
    struct Entry {
        std::string lowerName;
        int argumentCount;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

}  // namespace ludo::server
