// The room requests of the hub ("JoinRoom", "ReJoinRoom", "LeaveRoom" maps with their options
// and properties), as the room service reads them; the first byte picks the hub method.
#include "core/json/Json.h"
#include "core/wire/Rooms.h"
#include "fuzz/FuzzInput.h"
#include "server/rooms/RoomRequests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ludo::server;
    if (size == 0) return 0;
    const RoomHubMethod method = static_cast<RoomHubMethod>(data[0] % 3);
    const auto text = ludo::fuzz::Text(data + 1, size - 1);
    auto request = ludo::json::FromJsonText<ludo::RoomRequest>(text);
    if (!request) return 0;
    if (auto command = ParseRoomCommand(method, *request, RoomLimits{})) {
        for (const auto& [key, value] : command->playerProperties)
            if (key == "profile") (void)ProfileUserId(value);
        if (const std::string* table = ludo::FindText(command->customRoomProperties, "TableInfo")) {
            int seats = 0;
            (void)TableGameMode(*table, &seats);
        }
    }
    return 0;
}
