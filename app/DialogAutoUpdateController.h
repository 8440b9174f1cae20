#pragma once
// DialogAutoUpdateController: the self-update dialog of installs that did not come from the
// Play Store. InitDialog(UpdateModel) shows "Current Version: <version>" and "Updating your app
// for better performance!", hides the loader and downloads AndroidAppLink at once, showing the
// progress every frame (bar fill 0..1 and "Complete: {0} %", halves rounded to even).
//
// When the download ends the bytes are written atomically to
// <data folder>/data/LudoVelmoraPro.apk, then checked with the installer's publisher check
// (PackageInstaller::VerifyPackage). A package that fails it (a download error, an empty body,
// no or a broken signature, another publisher's key, a truncated or tampered file) is deleted
// and never handed over; so is whatever an earlier attempt left under that name. A package that
// passes goes to PackageInstaller::Install, and then the app is asked to quit
// (ApplicationManager::Quit). Every failure is logged only; the dialog stays.
//
// Buttons while shown: BtnUpdateNow (click sound) restarts the download and stays
// non-interactive from then on; BtnClose (click sound) hides the dialog, which abandons the
// update (the transfer is cancelled); BtnOff, the shade around the panel, takes taps and does
// nothing. A restart cancels the transfer in flight, so one package file never has two writers.
//
// Main thread only. The download routine and the transfer end with the dialog.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/DialogBase.h"
#include "core/wire/StartupRecords.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class HttpClient;

class DialogAutoUpdateController final : public DialogBase {
public:
    static constexpr std::string_view kUserAgent =
        "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/55.0.2883.87 "
        "Safari/537.36";
    static constexpr std::string_view kPackageFolder = "data";
    static constexpr std::string_view kPackageFileName = "LudoVelmoraPro.apk";

    // Download limits (settings): a package is a large file on a slow phone network.
    static inline double DownloadTimeoutSeconds = 30 * 60;
    static inline std::size_t MaxPackageBytes = 512u * 1024 * 1024;

    // The hidden dialog "DialogAutoUpdate" under `parent`.
    static DialogAutoUpdateController* Build(ui::Node* parent);

    void InitDialog(const UpdateModel& model);

    // <persistent data folder>/data/LudoVelmoraPro.apk
    static std::filesystem::path PackagePath();
    // "Complete: {0} %" with `percent` rounded to the nearest whole number, halves to even.
    static std::string FormatProgress(double percent);

    enum class UpdateState { Idle, Downloading, Refused, Failed, HandedOver };
    UpdateState State() const { return state_; }
    // Downloads started since the dialog was built.
    int DownloadCount() const { return downloads_; }

    UpdateModel data;

    struct Parts {
        ui::Node* mainPanel;
        ui::Text* txtVersion;
        ui::Text* txtDescription;
        ui::Image* progress;
        ui::Text* txtProgress;
        ui::Button* btnUpdateNow;
        ui::Button* btnClose;
        ui::Button* btnOff;
    };
    explicit DialogAutoUpdateController(const Parts& parts);
    ~DialogAutoUpdateController() override;

    ui::Text* TxtVersion() const { return txtVersion_.Get(); }
    ui::Text* TxtDescription() const { return txtDescription_.Get(); }
    ui::Image* Progress() const { return progress_.Get(); }
    ui::Text* TxtProgress() const { return txtProgress_.Get(); }
    ui::Button* BtnUpdateNow() const { return btnUpdateNow_.Get(); }

protected:
    void BindButtons() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Transfer;

    void StartDownload();
    void CancelDownload();
    Routine DownloadRoutine(std::shared_ptr<Transfer> transfer);
    void ShowProgress(double fill, double percent);
    // Writes, checks and hands over the finished download.
    void Finish(Transfer& transfer);
    void Refuse(const std::string& reason);

    ui::Ref<ui::Text> txtVersion_;
    ui::Ref<ui::Text> txtDescription_;
    ui::Ref<ui::Image> progress_;
    ui::Ref<ui::Text> txtProgress_;
    ui::Ref<ui::Button> btnUpdateNow_;
    ui::Ref<ui::Button> btnClose_;
    ui::Ref<ui::Button> btnOff_;

    std::unique_ptr<HttpClient> http_;
    std::shared_ptr<Transfer> transfer_;
    RoutineHandle routine_;
    UpdateState state_ = UpdateState::Idle;
    int downloads_ = 0;
};

}  // namespace ludo
