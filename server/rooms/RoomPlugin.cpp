/*
 * Maps plug-in names to factories: NullRoomPlugin holds the default name until a later Register
 * replaces it, and Create answers nullptr for an unknown name or an empty factory.
 */
#include "server/rooms/RoomPlugin.h"

namespace ludo::server {

RoomPluginRegistry::RoomPluginRegistry() {
    Register(std::string(kDefaultPlugin), [] { return std::make_unique<NullRoomPlugin>(); });
}

void RoomPluginRegistry::Register(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }

bool RoomPluginRegistry::Has(std::string_view name) const { return factories_.find(name) != factories_.end(); }

std::unique_ptr<RoomPlugin> RoomPluginRegistry::Create(std::string_view name) const {
    auto it = factories_.find(name);
    if (it == factories_.end() || !it->second) return nullptr;
    return it->second();
}

}  // namespace ludo::server
