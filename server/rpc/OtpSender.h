#pragma once
// OtpSender: how a one-time code reaches the user's phone. An SMS gateway lies outside this
// system, so delivery is pluggable; the RPC service never returns or logs a code itself.
//
// Implementations must be thread-safe: Send may run on several workers at once.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "server/storage/StorageTypes.h"

namespace ludo::server {

struct ServerConfig;

class OtpSender {
public:
    virtual ~OtpSender() = default;
    // Delivers `code` for `purpose` to `mobNo` (ten digits); an error when it could not.
    virtual Result<void> Send(std::string_view mobNo, std::string_view code, OtpPurpose purpose) = 0;
};

// Development mode only: prints the code through `print` and writes it as the only content of
// DATA_DIR/dev-otp/MOBILE (the file name is the number's digits, checked, so no path can be
// formed from input). The last code for a number wins.
class DevOtpSender final : public OtpSender {
public:
    DevOtpSender(std::filesystem::path dataDir, std::function<void(std::string_view)> print);
    Result<void> Send(std::string_view mobNo, std::string_view code, OtpPurpose purpose) override;

private:
    std::filesystem::path folder_;
    std::function<void(std::string_view)> print_;
    std::mutex mutex_;
};

// Production without a gateway: every send fails, so sign-in says so instead of pretending.
class NoGatewayOtpSender final : public OtpSender {
public:
    Result<void> Send(std::string_view mobNo, std::string_view code, OtpPurpose purpose) override;
};

// DevOtpSender in development mode, else NoGatewayOtpSender. `print` defaults to stderr.
std::unique_ptr<OtpSender> MakeOtpSender(const ServerConfig& config,
                                         std::function<void(std::string_view)> print = nullptr);

// The path a development code for `mobNo` is written to; an error for a number that is not
// 1-15 digits.
Result<std::filesystem::path> DevOtpPath(const std::filesystem::path& dataDir, std::string_view mobNo);
// The last development code written for `mobNo`.
Result<std::string> ReadDevOtp(const std::filesystem::path& dataDir, std::string_view mobNo);

}  // namespace ludo::server
