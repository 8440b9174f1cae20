#pragma once
// Records of the back end's plain-JSON HTTP endpoints (URL-encoded form posts, not encrypted)
// and their paths. The start-up reply's data is in StartupRecords.h, the KYC record in
// RpcWalletRecords.h.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json/Json.h"

namespace ludo {

// Paths appended to their base exactly as written: the first two to the control panel's
// address (a build setting), the last two to ContactModel::BaseUrl.
struct HttpPath {
    static constexpr std::string_view AUTHORIZE = "/api/authorize";
    static constexpr std::string_view UPDATE_DEVICE_INFO = "/api/update-device-info";
    static constexpr std::string_view KYC = "/api/Kyc";
    static constexpr std::string_view UPLOAD_PROFILE_PIC = "/api/UploadProfilePic";
};

// The reply of every HTTP endpoint. `Data` is null when the reply carries none.
struct RpcResponseModel {
    std::string Method;
    bool Status = false;
    std::int32_t ActionCode = 0;
    std::string Message;
    json::Json Data;
};
LUDO_RECORD(RpcResponseModel, Method, Status, ActionCode, Message, Data)

// The profile-picture upload and its reply: `ProfilePic` is a Base64 JPEG when sent and the
// new picture address in the reply.
struct UploadMediaModel {
    std::string ProfilePic;
    std::string ProfilePicUrl;
    std::string UserId;
};
LUDO_RECORD(UploadMediaModel, ProfilePic, ProfilePicUrl, UserId)

}  // namespace ludo
