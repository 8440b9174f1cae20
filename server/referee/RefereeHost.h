#pragma once
// RefereeHost: what the referee ("LudoPlugin") needs from the server around it — storage work
// off the room logic thread, the match files, its settings, the clock of the wall and a log.
//
// Threading: called on the room logic thread only (Log from any thread). RunStorage's work runs on a storage worker;
// the continuation it returns runs back on the logic thread in the same room, and only while
// that room still exists (room ids are never reused, so the room's plug-in is still the one
// that asked).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/ServerConfig.h"
#include "server/rooms/RoomPlugin.h"

namespace ludo::server {

class Storage;

class RefereeHost {
public:
    using Continuation = std::function<void(RoomContext&)>;

    virtual ~RefereeHost() = default;

    virtual void RunStorage(std::string roomId, std::function<Continuation(Storage&)> work) = 0;
    // Appends `text` (whole lines) to DATA_DIR/matches/<HandId>.jsonl, in call order, off the
    // logic thread; `last` closes the file.
    virtual void AppendMatchFile(const std::string& handId, std::string text, bool last) = 0;
    virtual const RefereeConfig& Config() const = 0;
    virtual std::int64_t UnixNow() const = 0;
    // Operator's log (refused events, store failures); never secrets. Safe from any thread.
    virtual void Log(std::string_view line) = 0;
};

}  // namespace ludo::server
