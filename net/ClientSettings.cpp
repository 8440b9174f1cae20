/*
 * Builds the client's settings from JSON text, a file or command-line flags, and forms the hub
 * address from them. The file loader hands its text to the text loader, and the --client-config
 * flag calls the file loader. Each step works on its own copy and returns either complete settings
 * or an error, so a failure leaves the caller's values as they were.
 */
#include "net/ClientSettings.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "core/text/Utf8.h"
#include "core/wire/Constants.h"

namespace ludo {

Result<ClientSettings> LoadClientSettingsText(std::string_view jsonText, ClientSettings base) {
    auto parsed = json::Parse(jsonText);
    if (!parsed) return Error{"client settings: " + parsed.error()};
    if (!parsed->is_object()) return MakeError("client settings: the file must hold one JSON object");
    // The accepted keys come from a serialized default record, so a field added to LUDO_RECORD is
    // accepted here without a second list.
    const auto known = json::ToJson(ClientSettings{});
    for (auto it = parsed->begin(); it != parsed->end(); ++it)
        if (!known.contains(it.key())) return MakeError("client settings: unknown key \"" + it.key() + "\"");
    ClientSettings out = std::move(base);
    auto read = json::Read(*parsed, out);
    if (!read) return Error{"client settings: " + read.error()};
    return out;
}

Result<ClientSettings> LoadClientSettingsFile(const std::filesystem::path& file, ClientSettings base) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError("client settings: cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    auto loaded = LoadClientSettingsText(text.str(), std::move(base));
    if (!loaded) return Error{loaded.error() + " (" + file.string() + ")"};
    return loaded;
}

namespace {

// "--name value" or "--name=value" at argv[i]; advances i past a separate value.
std::optional<Result<std::string>> FlagValue(std::string_view name, int argc, const char* const* argv, int& i) {
    std::string_view arg = argv[i];
    if (arg == name) {
        if (i + 1 >= argc) return Result<std::string>(MakeError(std::string(name) + " needs a value"));
        return Result<std::string>(std::string(argv[++i]));
    }
    // The character after the name must be '=', so "--server=host:1" yields "host:1", while
    // "--server-x=1" is not taken for --server. "--server=" yields an empty value.
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=')
        return Result<std::string>(std::string(arg.substr(name.size() + 1)));
    return std::nullopt;
}

}  // namespace

Result<void> ApplyClientArguments(ClientSettings& settings, int argc, const char* const* argv) {
    // Changes collect in a copy that is stored only after the last argument, so a bad value late
    // in the line does not leave earlier flags half applied.
    ClientSettings out = settings;
    for (int i = 1; i < argc; ++i) {
        if (auto v = FlagValue("--client-config", argc, argv, i)) {
            // v is an optional holding a Result: an empty optional means another flag, an error in
            // *v means the value is missing, and **v is the text.
            if (!*v) return Error{v->error()};
            // The file is read over what has been collected so far, so flags to its right override
            // its values.
            auto loaded = LoadClientSettingsFile(**v, out);
            if (!loaded) return Error{loaded.error()};
            out = *loaded;
        } else if (auto v = FlagValue("--server", argc, argv, i)) {
            if (!*v) return Error{v->error()};
            out.ServerAddress = **v;
        } else if (auto v = FlagValue("--control-panel", argc, argv, i)) {
            if (!*v) return Error{v->error()};
            out.ControlPanelAddress = **v;
        } else if (auto v = FlagValue("--tls-ca", argc, argv, i)) {
            if (!*v) return Error{v->error()};
            out.TlsCaFile = **v;
        } else if (auto v = FlagValue("--allow-http", argc, argv, i)) {
            if (!*v) return Error{v->error()};
            if (**v == "true" || **v == "1") out.IsAllowHttp = true;
            else if (**v == "false" || **v == "0") out.IsAllowHttp = false;
            else return MakeError("--allow-http takes true or false, not \"" + **v + "\"");
        }
    }
    settings = std::move(out);
    return {};
}

std::string HubUrl(std::string_view serverAddress, bool isAllowHttp) {
    std::string address(Trim(serverAddress));
    if (isAllowHttp) return "http://" + address + std::string(HubEndpoint::PathSuffix);
    return address + std::string(HubEndpoint::PathSuffix);
}

}  // namespace ludo
