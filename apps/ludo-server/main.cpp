// ludo-server: the back end (hub, rooms, RPC service, HTTP API) in one process.
//
//   ludo-server --listen 127.0.0.1:PORT --data-dir DIR [--config FILE] [--dev] [--aes-key KEY]
//               [--io-threads N] [--workers N]
//   ludo-server admin audit|kyc ...|withdrawals ... --data-dir DIR   (the operator's commands)
//
// Port 0 picks a free port. Once serving, the one line "listening on HOST:PORT" goes to stdout
// (flushed, for scripts and test fixtures to read); everything else is logged to stderr.
// SIGINT or SIGTERM stops it cleanly.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

#include "server/ServerApp.h"
#include "server/admin/AdminCommands.h"
#include "server/ServerConfig.h"

namespace {

constexpr const char* kDefaultDataDir = "./local-data/server";

struct OwnArguments {
    std::vector<std::string> rest;  // for ParseServerArguments
    std::optional<int> ioThreads;
    std::optional<int> workers;
    bool freePort = false;  // --listen HOST:0
    std::string error;
};

bool ParseCount(const std::string& text, int& out) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(text);
    return out >= 1 && out <= 1024;
}

// Takes out what only this program knows (thread counts, port 0); the rest is the server's.
OwnArguments SplitArguments(int argc, char** argv) {
    OwnArguments own;
    own.rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if ((arg == "--io-threads" || arg == "--workers") && hasValue) {
            int n = 0;
            if (!ParseCount(argv[++i], n)) {
                own.error = arg + " needs a number 1-1024";
                return own;
            }
            (arg == "--io-threads" ? own.ioThreads : own.workers) = n;
        } else if (arg == "--listen" && hasValue) {
            std::string value = argv[++i];
            if (value.size() > 2 && value.compare(value.size() - 2, 2, ":0") == 0) {
                own.freePort = true;
                value.resize(value.size() - 2);
            }
            own.rest.push_back(arg);
            own.rest.push_back(value);
        } else {
            own.rest.push_back(arg);
        }
    }
    return own;
}

void Log(std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); }

}  // namespace

int main(int argc, char** argv) {
    using namespace ludo::server;

    if (argc > 1 && std::string(argv[1]) == "admin")
        return RunAdminCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);

    OwnArguments own = SplitArguments(argc, argv);
    if (!own.error.empty()) {
        Log("ludo-server: " + own.error);
        return 2;
    }
    std::vector<const char*> rest;
    for (const auto& a : own.rest) rest.push_back(a.c_str());
    auto arguments = ParseServerArguments(static_cast<int>(rest.size()), rest.data());
    if (!arguments) {
        Log("ludo-server: " + arguments.error());
        return 2;
    }
    if (arguments->Help) {
        std::cout << ServerUsage()
                  << "  --listen HOST:0    pick a free port (printed as \"listening on HOST:PORT\")\n"
                     "  --io-threads N     network threads (default: one per hardware thread)\n"
                     "  --workers N        RPC and storage workers (default: half the hardware threads)\n"
                     "  The data folder defaults to " << kDefaultDataDir << ".\n";
        return 0;
    }

    // Every hub connection is a socket: the usual soft limit of 1,024 descriptors is far too low.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // SIGINT and SIGTERM are taken by sigwait below: block them before any thread starts, so
    // every thread inherits the mask and none is interrupted.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // A free port is probed before the configuration is read, because the addresses the
    // server hands out (BaseUrl) name the port. Another process may take it in between: retry.
    std::unique_ptr<ServerApp> app;
    uint16_t port = 0;
    for (int attempt = 0; attempt < 5 && !app; ++attempt) {
        ServerArguments args = *arguments;
        if (own.freePort) {
            auto free = ServerApp::FindFreePort(args.ListenAddress.value_or("127.0.0.1"));
            if (!free) {
                Log("ludo-server: " + free.error());
                return 1;
            }
            args.Port = *free;
        }
        auto config = LoadServerConfig(args);
        if (config && !args.DataDir && config->DataDir == DefaultServerConfig().DataDir) {
            args.DataDir = kDefaultDataDir;
            config = LoadServerConfig(args);
        }
        if (!config) {
            Log("ludo-server: " + config.error());
            return 2;
        }
        ServerAppOptions options;
        if (own.ioThreads) options.ioThreads = *own.ioThreads;
        if (own.workers) options.workerThreads = *own.workers;
        auto candidate = std::make_unique<ServerApp>(std::move(*config), std::move(options));
        auto started = candidate->Start();
        if (!started) {
            Log("ludo-server: " + started.error());
            if (!own.freePort) return 1;
            continue;
        }
        port = *started;
        app = std::move(candidate);
    }
    if (!app) return 1;

    const auto& config = app->Config();
    Log("ludo-server: data in " + config.DataDir + (config.DevMode ? " (development mode: OTPs are logged)" : ""));
    std::printf("listening on %s:%u\n", config.ListenAddress.c_str(), static_cast<unsigned>(port));
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    Log(std::string("ludo-server: stopping (") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ")");
    app->Stop();
    Log("ludo-server: stopped");
    return 0;
}
