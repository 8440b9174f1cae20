#pragma once
// A ludo-server child process for the load generator (loopback, free port, temporary data
// folder), and the CPU time of any process read from /proc/<pid>/stat.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Result.h"

namespace ludo::load {

class ServerProcess {
public:
    ~ServerProcess();  // Stop()

    // Starts `binary --listen 127.0.0.1:0 --data-dir <temp> <args...>` and waits for its port;
    // with `cpus` ("0,1") under `taskset -c cpus`, so the server runs on those cores only.
    Result<void> Start(const std::string& binary, const std::vector<std::string>& args, const std::string& aesKey,
                       const std::string& cpus = {});
    void Stop();

    pid_t Pid() const { return pid_; }
    uint16_t Port() const { return port_; }
    std::filesystem::path DataDir() const { return dir_ / "data"; }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::filesystem::path dir_;
};

// User plus system CPU seconds the process has used so far; an error when it is gone.
Result<double> ProcessCpuSeconds(pid_t pid);
// The process's resident memory (VmRSS) in bytes; an error when it is gone.
Result<double> ProcessResidentBytes(pid_t pid);

}  // namespace ludo::load
