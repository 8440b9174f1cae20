#pragma once
// ImagePicker: the bridge to the native image picker (`Picker`; on the desktop the stand-in of
// platform/device/NativeStandIns.h). pickImage keeps the caller's callbacks, tells the caller at
// once which document is being picked, and shows the picker with a fresh receiver "ImagePicker";
// the picker answers through that receiver: OnComplete(path), OnFailure(reason) or
// OnWebComplete(data URL of a PNG, decoded here). One shared instance; a new pick replaces the
// callbacks of the previous one. Main thread only.
#include <functional>
#include <string>

#include "core/wire/AccountEnums.h"
#include "platform/media/Picture.h"

namespace ludo {

class ImagePicker {
public:
    using UploadTypeCallback = std::function<void(UploadType)>;
    using PathCallback = std::function<void(const std::string& path)>;
    using FailureCallback = std::function<void(const std::string& reason)>;
    using PictureCallback = std::function<void(const Picture& picture)>;

    static constexpr const char* kReceiver = "ImagePicker";
    static constexpr const char* kNotAPngDataUrl = "Error getting image";
    static constexpr const char* kCannotDecode = "Could not decode image";

    static void pickImage(UploadType imageType, UploadTypeCallback uploadType, PathCallback callback,
                          FailureCallback callbackFailer, PictureCallback callbackWebSuccess, const std::string& title,
                          const std::string& outputFileName, int maxSize);

    // The receiver's operations, called by the picker by name.
    static void PickerResponse(const std::string& method, const std::string& argument);
    static void OnComplete(const std::string& path);
    static void OnFailure(const std::string& reason);
    static void OnWebComplete(const std::string& dataUrl);

    ImagePicker() = delete;
};

}  // namespace ludo
