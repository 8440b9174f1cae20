/*
 * Delivers one-time codes through a file and a print callback in development, and refuses every
 * send otherwise; MakeOtpSender picks between the two by DevMode. DevOtpPath checks the number and
 * builds the path for both DevOtpSender::Send and ReadDevOtp, so writer and reader agree on the
 * place.
 */
#include "server/rpc/OtpSender.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "server/ServerConfig.h"

namespace ludo::server {

Result<std::filesystem::path> DevOtpPath(const std::filesystem::path& dataDir, std::string_view mobNo) {
    if (mobNo.empty() || mobNo.size() > 15) return MakeError("not a mobile number");
    for (char c : mobNo)
        if (c < '0' || c > '9') return MakeError("not a mobile number");
    return dataDir / "dev-otp" / std::string(mobNo);
}

Result<std::string> ReadDevOtp(const std::filesystem::path& dataDir, std::string_view mobNo) {
    auto path = DevOtpPath(dataDir, mobNo);
    if (!path) return Error{path.error()};
    std::ifstream file(*path);
    if (!file) return MakeError("no development code for this number");
    std::string code;
    // Stops at white space, which drops the newline Send writes after the code.
    file >> code;
    return code;
}

DevOtpSender::DevOtpSender(std::filesystem::path dataDir, std::function<void(std::string_view)> print)
    : folder_(std::move(dataDir)), print_(std::move(print)) {}

Result<void> DevOtpSender::Send(std::string_view mobNo, std::string_view code, OtpPurpose purpose) {
    auto path = DevOtpPath(folder_, mobNo);
    if (!path) return Error{path.error()};
    // Two sends for one number would share the same ".tmp" file, so writing, renaming and printing
    // happen one send at a time.
    std::lock_guard lock(mutex_);
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) return MakeError("cannot create " + path->parent_path().string() + ": " + ec.message());
    // Write beside and rename, so a reader never sees half a code.
    auto temporary = *path;
    temporary += ".tmp";
    {
        // The enclosing block closes the file, and so flushes it, before the rename.
        std::ofstream file(temporary, std::ios::trunc);
        file << code << "\n";
        if (!file) return MakeError("cannot write " + temporary.string());
    }
    // Replaces the file of an earlier code for this number.
    std::filesystem::rename(temporary, *path, ec);
    if (ec) return MakeError("cannot write " + path->string() + ": " + ec.message());
    if (print_) {
        std::ostringstream line;
        line << "[dev] " << OtpPurposeName(purpose) << " code for " << mobNo << ": " << code;
        print_(line.str());
    }
    return {};
}

Result<void> NoGatewayOtpSender::Send(std::string_view, std::string_view, OtpPurpose) {
    return MakeError("no SMS gateway is configured (run with --dev for development codes)");
}

// `print` matters only in development mode; the other sender never uses it.
std::unique_ptr<OtpSender> MakeOtpSender(const ServerConfig& config, std::function<void(std::string_view)> print) {
    if (!config.DevMode) return std::make_unique<NoGatewayOtpSender>();
    if (!print) print = [](std::string_view line) { std::cerr << line << std::endl; };
    return std::make_unique<DevOtpSender>(config.DataDir, std::move(print));
}

}  // namespace ludo::server
