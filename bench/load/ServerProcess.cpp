/*
 * Runs a child server for a benchmark and reads CPU time and memory from /proc. Start makes a
 * temporary folder, spawns the binary with its standard output on a pipe, and reads that pipe
 * until the line with the listening port appears. Stop, which the destructor also calls, ends the
 * child and removes the folder. The two /proc readers share no state with the class, so they also
 * work for a process started elsewhere.
 */
#include "bench/load/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace ludo::load {

ServerProcess::~ServerProcess() { Stop(); }

Result<void> ServerProcess::Start(const std::string& binary, const std::vector<std::string>& extra,
                                  const std::string& aesKey, const std::string& cpus) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ludo-load-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return MakeError("cannot make a temporary folder");
    dir_ = pattern;
    std::vector<std::string> args = {binary, "--listen", "127.0.0.1:0", "--data-dir", (dir_ / "data").string()};
    if (!cpus.empty()) args.insert(args.begin(), {"/usr/bin/taskset", "-c", cpus});  // taskset execs: same pid
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<std::string> env;
    // An inherited LUDO_AES_KEY is left out, so the child sees the variable once, with the key
    // given here.
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "LUDO_AES_KEY=", 13) != 0) env.emplace_back(*e);
    env.push_back("LUDO_AES_KEY=" + aesKey);
    // The result points into the strings of `v`, so `args` and `env` must not change between here
    // and the spawn.
    auto pointers = [](std::vector<std::string>& v) {
        std::vector<char*> out;
        for (auto& s : v) out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    auto argv = pointers(args);
    auto envp = pointers(env);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return MakeError("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child keeps its own copy as standard output. With the parent's write end closed, read
    // returns 0 once the child exits, which ends the wait below before its 30 seconds are up.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        pid_ = -1;
        return MakeError("cannot start " + binary + ": " + std::strerror(spawned));
    }
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // Output can arrive in pieces, so the port is taken only once the newline after it is
        // there; otherwise 40123 could be read as 40. The 23 is the length of the searched phrase.
        const auto at = text.find("listening on 127.0.0.1:");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos)
            port_ = static_cast<uint16_t>(std::atoi(text.c_str() + at + 23));
    }
    close(out[0]);
    if (port_ == 0) {
        Stop();
        return MakeError("the server did not start (see its log above)");
    }
    return {};
}

void ServerProcess::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // 1500 tries 10 ms apart give the child about 15 seconds to exit. If the loop reaped it,
        // the next waitpid returns -1 rather than 0 and SIGKILL is skipped.
        for (int i = 0; i < 1500 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
}

Result<double> ProcessResidentBytes(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) * 1024.0;
    return MakeError("no such process");
}

Result<double> ProcessCpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses: fields are counted after the last ')'.
    const auto close = text.rfind(')');
    if (text.empty() || close == std::string::npos) return MakeError("no process " + std::to_string(pid));
    // Skipping the parenthesis and the space starts the stream at field 3. Fields 14 and 15 are
    // clock ticks: 250 and 50 at 100 ticks per second give 3.0 s.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {  // field 3 is the state
        if (index == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (index == 15) {
            stime = std::strtoull(field.c_str(), nullptr, 10);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace ludo::load
