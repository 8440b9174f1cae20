#pragma once
// ClientSettings: where the client finds its back end. The game server's address and its HTTP
// switch, the control panel's address for the start-up check and the device report, and the
// publisher key of self-update packages. The AES key is not here: the app resolves it with
// ResolveAesKey (core/crypto) and sets it with Encrypt::SetKey.
//
// Sources, later ones winning: the defaults below (a server on this machine, as `ludo-server`
// starts by default), a JSON file (keys are the field names; an unknown key is refused so that a
// typo does not fall back to a default unnoticed) and command-line flags.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "core/json/Json.h"

namespace ludo {

struct ClientSettings {
    // Host and port of the game server ("127.0.0.1:8080"); with IsAllowHttp false it carries its
    // own scheme. The hub lives at this address followed by "//signalr".
    std::string ServerAddress = "127.0.0.1:8080";
    bool IsAllowHttp = true;
    // Base of "/api/authorize" and "/api/update-device-info", with its scheme.
    std::string ControlPanelAddress = "http://127.0.0.1:8080";
    // The publisher key that self-update packages must be signed with (PEM or 64 hex digits, see
    // core/crypto/PackageSignature.h); empty: the development key, with a warning.
    std::string PackagePublicKey;
    // A PEM file of the certificates that https/wss servers are checked against; empty: the
    // system's trust store. With IsAllowHttp false only https/wss addresses are used.
    std::string TlsCaFile;
};
LUDO_RECORD(ClientSettings, ServerAddress, IsAllowHttp, ControlPanelAddress, PackagePublicKey, TlsCaFile)

// The settings of a JSON object text over `base`; an error names the key that does not fit.
Result<ClientSettings> LoadClientSettingsText(std::string_view jsonText, ClientSettings base = {});
Result<ClientSettings> LoadClientSettingsFile(const std::filesystem::path& file, ClientSettings base = {});

// Reads the flags it knows and leaves the others: --client-config FILE, --server HOST:PORT,
// --allow-http true|false, --control-panel URL, --tls-ca FILE (each also as --flag=value). An error names a
// missing or bad value; `settings` is unchanged then.
Result<void> ApplyClientArguments(ClientSettings& settings, int argc, const char* const* argv);

// The hub URL of the settings: "http://" + address + "//signalr", or address + "//signalr".
std::string HubUrl(std::string_view serverAddress, bool isAllowHttp);

}  // namespace ludo
