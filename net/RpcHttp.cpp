// The back end's HTTP form posts, sent by RpcController: the start-up check, the device report,
// the KYC documents and the profile picture. Replies are plain JSON RpcResponseModel records.
// Each post's completion is handled on the main thread when the transfer ends (the HTTP client
// belongs to the controller, so nothing arrives after it); nothing is queued or retried, and
// several posts may run at once.
#include <memory>

#include "core/wire/HttpRecords.h"
#include "net/RpcController.h"
#include "net/RpcReply.h"
#include "platform/device/Device.h"

namespace ludo {

using namespace rpc_reply;

namespace {

Result<RpcResponseModel> ParseResponse(const HttpResult& result) {
    auto reply = json::FromJsonText<RpcResponseModel>(result.body);
    if (!reply) return Error{"the reply is not a response record: " + reply.error()};
    return reply;
}

template <class T>
Result<T> ParseData(const RpcResponseModel& reply) {
    if (reply.Data.is_null()) return MakeError("the reply carries no data");
    auto data = json::FromJson<T>(reply.Data);
    if (!data) return Error{"Data: " + data.error()};
    return data;
}

HttpFields ScreenFields() {
    const auto& device = Device::Profile();
    return {{"Width", std::to_string(device.ScreenWidth)}, {"Height", std::to_string(device.ScreenHeight)}};
}

}  // namespace

void RpcController::PostForm(std::string url, HttpFields fields, std::function<void(const HttpResult&)> handle) {
    if (!http_) return;
    // The completion arrives on the main thread through the frame loop's inbox; none arrives
    // once the client (owned by this controller) is gone.
    http_->PostForm(std::move(url), std::move(fields), std::move(handle));
}

void RpcController::CheckForMaintenanceAndUpdateApi(OnApiSuccessMaintenanceAndUpdate success,
                                                    OnApiFailureMaintenanceAndUpdate failure) {
    PostForm(settings_.ControlPanelAddress + std::string(HttpPath::AUTHORIZE), ScreenFields(),
             [success = std::move(success), failure = std::move(failure)](const HttpResult& result) {
                 if (!result.Ok()) {
                     Call(failure, result.error);
                     return;
                 }
                 // A reply that does not parse fails the check too: the start-up screen waits on
                 // one of the two callbacks.
                 auto reply = ParseResponse(result);
                 if (!reply) {
                     Call(failure, reply.error());
                     return;
                 }
                 std::optional<MaintenanceUpdateModel> startup;
                 if (!reply->Data.is_null()) {
                     auto data = ParseData<MaintenanceUpdateModel>(*reply);
                     if (!data) {
                         Call(failure, data.error());
                         return;
                     }
                     startup = *data;
                     PreferenceManager::SetScaleRatio(static_cast<float>(startup->ScaleRatio));
                     OnGetScaleRatio.Invoke();
                 }
                 Call(success, *reply, startup);
             });
}

void RpcController::UpdateDeviceInfo() {
    const auto& device = Device::Profile();
    HttpFields fields = {{"UserId", StoredUser().UserId},        {"Installer", device.InstallerName},
                         {"DeviceModel", device.DeviceModel},     {"DeviceName", device.DeviceName},
                         {"Os", device.OperatingSystem},          {"Width", std::to_string(device.ScreenWidth)},
                         {"Height", std::to_string(device.ScreenHeight)}, {"AppVersion", device.AppVersion}};
    PostForm(settings_.ControlPanelAddress + std::string(HttpPath::UPDATE_DEVICE_INFO), std::move(fields),
             [](const HttpResult&) {});  // a report: the answer changes nothing
}

void RpcController::KycApi(OnApiSuccessKyc success, OnApiFailureKyc failure, const KycModel& data,
                           const std::string& uploadToken) {
    HttpFields fields = {{"UserId", data.UserId},
                         {"Name", data.Name},
                         {"Address", data.Address},
                         {"PanCard", data.PanCard},
                         {"AdhaarCardFront", data.AdhaarCardFront},
                         {"AdhaarCardBack", data.AdhaarCardBack}};
    if (!uploadToken.empty()) fields.emplace_back("UploadToken", uploadToken);
    PostForm(PreferenceManager::GetContactUsData().BaseUrl + std::string(HttpPath::KYC), std::move(fields),
             [success = std::move(success), failure = std::move(failure)](const HttpResult& result) {
                 if (!result.Ok()) {
                     Call(failure, result.error);
                     return;
                 }
                 auto reply = ParseResponse(result);
                 if (!reply) {
                     // The dialog waits on one of the two callbacks: a reply it cannot use fails.
                     Call(failure, reply.error());
                     return;
                 }
                 auto kyc = ParseData<KycModel>(*reply);
                 if (!kyc) {
                     Call(failure, reply->Message.empty() ? kyc.error() : reply->Message);
                     return;
                 }
                 Call(success, *kyc);
             });
}

void RpcController::UploadMediaApi(const UploadMediaModel& data) {
    HttpFields fields = {{"ProfilePic", data.ProfilePic}, {"UserId", data.UserId}, {"Guid", StoredUser().Guid}};
    PostForm(PreferenceManager::GetContactUsData().BaseUrl + std::string(HttpPath::UPLOAD_PROFILE_PIC),
             std::move(fields), [this](const HttpResult& result) {
                 if (!result.Ok()) return;
                 auto reply = ParseResponse(result);
                 if (!reply) return;
                 auto media = ParseData<UploadMediaModel>(*reply);
                 if (!media) return;
                 UserProfileUpdate update;
                 update.PPic = media->ProfilePic;
                 if (auto saved = PreferenceManager::UpdateUserProfile(update); !saved)
                     LogLine("http: the new picture was not stored in the profile: " + saved.error());
                 EventDelegateProfilePicUpdated.Invoke(media->ProfilePic);
                 NetApp::ShowToast(kProfilePictureUpdated);
             });
}

}  // namespace ludo
