/*
 * Runs one image pick at a time and hands its answer to the caller's callbacks. pickImage stores
 * the callbacks in a single static record, gives the pick a number and shows the picker. The
 * answer comes back as a method name with one argument, and PickerResponse passes it to the
 * matching handler. Answers that carry an outdated number are dropped.
 */
#include "app/ImagePicker.h"

#include "core/crypto/Base64.h"
#include "platform/device/NativeStandIns.h"
#include "platform/time/Log.h"

namespace ludo {

namespace {

struct Pick {
    ImagePicker::PathCallback callback;
    ImagePicker::FailureCallback failer;
    ImagePicker::PictureCallback webSuccess;
    std::string outputFileName;
    // Raised by a new pick, a completed path and a failure. If a pick shown as 1 completes, the
    // number becomes 2, and a second answer still carrying 1 is ignored.
    int generation = 0;  // the receiver of the current pick
};

Pick& Current() {
    static Pick pick;
    return pick;
}

}  // namespace

void ImagePicker::pickImage(UploadType imageType, UploadTypeCallback uploadType, PathCallback callback,
                            FailureCallback callbackFailer, PictureCallback callbackWebSuccess, const std::string& title,
                            const std::string& outputFileName, int maxSize) {
    Pick& pick = Current();
    pick.callback = std::move(callback);
    pick.failer = std::move(callbackFailer);
    pick.webSuccess = std::move(callbackWebSuccess);
    pick.outputFileName = outputFileName;
    const int generation = ++pick.generation;
    // Called before the picker is shown, so the caller knows the document type before an answer
    // can come.
    if (uploadType) uploadType(imageType);
    ImagePickerStandIn::Show({kReceiver, title, outputFileName, maxSize},
                             [generation](const std::string&, const std::string& method, const std::string& arg) {
                                 // A receiver replaced by a later pick is gone: its answer is dropped.
                                 if (generation != Current().generation) return;
                                 PickerResponse(method, arg);
                             });
}

// An unknown name is only logged: no callback runs and the pick stays open.
void ImagePicker::PickerResponse(const std::string& method, const std::string& argument) {
    if (method == "OnComplete") OnComplete(argument);
    else if (method == "OnFailure") OnFailure(argument);
    else if (method == "OnWebComplete") OnWebComplete(argument);
    else LogLine("image-picker: unknown answer " + method);
}

void ImagePicker::OnComplete(const std::string& path) {
    ++Current().generation;  // the receiver is destroyed
    // The callback is copied first, so it may start a new pick, which replaces the stored one,
    // while it is still running.
    if (auto callback = Current().callback) callback(path);
}

void ImagePicker::OnFailure(const std::string& reason) {
    ++Current().generation;
    LogLine("image-picker: " + reason);
    if (auto failer = Current().failer) failer(reason);
}

void ImagePicker::OnWebComplete(const std::string& dataUrl) {
    constexpr std::string_view kPrefix = "data:image/png;base64,";
    if (!dataUrl.starts_with(kPrefix)) return OnFailure(kNotAPngDataUrl);
    // Text that is not Base64 and bytes that are no picture both end as kCannotDecode; the inner
    // error text is not passed on.
    auto bytes = Base64Decode(std::string_view(dataUrl).substr(kPrefix.size()));
    auto picture = bytes ? DecodePicture(*bytes) : Result<Picture>(MakeError("not Base64"));
    if (!picture) return OnFailure(kCannotDecode);
    if (auto success = Current().webSuccess) success(*picture);
}

}  // namespace ludo
