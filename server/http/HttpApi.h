#pragma once
// HttpApi: the back end's plain HTTP routes on the WebServer.
//
//   POST /api/authorize            start-up check: RpcResponseModel with Data = the configured
//                                  MaintenanceUpdateModel (maintenance, versions, scale ratio)
//   POST /api/update-device-info   device report; acknowledged
//   POST /api/Kyc                  KYC documents (three pictures) for review
//   POST /api/UploadProfilePic     a new profile picture
//   GET  /uploads/profile/<name>   stored profile pictures (generated names only); KYC documents
//                                  are never served (operators use `ludo-server admin kyc`)
//   GET  /pay/?plan=ID&userid=N, POST /pay/   the simulated payment page (development only)
//   POST /api/payment/callback     a payment provider's signed notice of a completed payment
//   GET  /user/ledger/, /user/team/, /rules, /terms, /privacy   plain pages the app links to
//   GET  /download/ludo.apk        the self-update package, DATA_DIR/download/ludo.apk (404 when
//                                  absent; signed with scripts/sign-package)
//
// Who may post: a picture upload names the user by UserId and Guid, and both must match the
// account; a KYC post names the UserId and carries the one-use "UploadToken" that the user's own
// signed-in hub connection obtained ("getkycuploadtoken"), and the user must still be signed in.
// Pictures must be PNG or JPEG (checked by their bytes) and within the size limits. Replies are
// RpcResponseModel JSON, Status false with a Message on refusal.
//
// Threading: route handlers run on IO threads; everything that touches storage or files is
// handed to `post` and answered from there.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ludo::server {

struct ServerConfig;
class Storage;
class WebServer;
class KycUploadTokens;

struct HttpApiEnv {
    const ServerConfig* config = nullptr;  // must outlive the server
    Storage* storage = nullptr;            // must outlive the server
    std::filesystem::path dataDir;
    std::function<void(std::function<void()>)> post;        // runs blocking work off the IO threads
    std::function<bool(std::string_view userId)> isSignedInOnline;
    KycUploadTokens* kycTokens = nullptr;                   // must outlive the server; none: no KYC form is taken
    std::function<std::int64_t()> now;                      // Unix seconds; system clock when empty
    std::function<void(std::string_view)> log;
    size_t maxProfilePictureBytes = 2 * 1024 * 1024;
    size_t maxKycPictureBytes = 4 * 1024 * 1024;
};

// Adds the routes; call before WebServer::Start.
void RegisterHttpApi(WebServer& server, HttpApiEnv env);

// The update package's place in the data folder.
inline constexpr std::string_view kUpdatePackagePath = "download/ludo.apk";

// Refusal and success texts of the API.
namespace http_msg {
inline constexpr std::string_view kUnauthorized = "Unauthorized request!";
inline constexpr std::string_view kSignInFirst = "Please login first!";
inline constexpr std::string_view kFailed = "Something went wrong! Please try again.";
inline constexpr std::string_view kKycSubmitted = "KYC documents submitted successfully!";
inline constexpr std::string_view kKycPending = "Your KYC is already under review!";
inline constexpr std::string_view kKycApproved = "Your KYC is already approved!";
inline constexpr std::string_view kPictureUpdated = "Profile picture updated successfully!";
}  // namespace http_msg

}  // namespace ludo::server
