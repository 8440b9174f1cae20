/*
 * Downloads an update package, shows the progress, and hands the verified file to the platform's
 * installer before quitting the app. InitDialog or the update button calls StartDownload, which
 * creates a Transfer that the HTTP callbacks fill in. DownloadRoutine polls that object once a
 * frame and passes the ended transfer to Finish, which writes, verifies and installs in that
 * order. CancelDownload is the common way out for closing, disabling and restarting, and state_
 * records how the latest attempt stands.
 */
#include "app/DialogAutoUpdateController.h"

#include <cmath>
#include <optional>
#include <system_error>

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/DialogBuilder.h"
#include "platform/device/Device.h"
#include "platform/device/PackageInstaller.h"
#include "platform/http/HttpClient.h"
#include "platform/store/AtomicFile.h"
#include "platform/time/Log.h"

namespace ludo {

namespace dui = dialog_ui;

// One download: what the HTTP client has reported so far. The client's callbacks hold it weakly,
// so a cancelled transfer that still reports writes into nothing.
struct DialogAutoUpdateController::Transfer {
    HttpClient::RequestId id = 0;
    int64_t received = 0;
    int64_t total = -1;  // -1 while the size is not known
    // Empty while the request runs. Once it is set, the routine leaves its loop and later progress
    // reports are ignored.
    std::optional<HttpResult> result;
};

DialogAutoUpdateController* DialogAutoUpdateController::Build(ui::Node* parent) {
    ui::Node* root = parent->AddChild(dui::FullScreen("DialogAutoUpdate"));
    root->SetActive(false);
    Parts parts{};
    ui::Image* shade = dui::AddShade(root, "BtnOff");
    // The shade gets a button without a handler.
    parts.btnOff = shade->GetNode()->AddBehaviour<ui::Button>();
    ui::Image* panel = dui::AddImage(root, "MainPanel", dui::kDialogFrame, {920, 900});
    ui::Node* p = panel->GetNode();
    parts.mainPanel = p;
    parts.btnClose = dui::AddButton(p, "BtnClose", dui::kButtonClose, "", {112, 112}, {400, 390});
    parts.txtVersion = dui::AddText(p, "TxtVersion", "", 44, {780, 80}, {0, 290});
    parts.txtDescription = dui::AddText(p, "TxtDescription", "", 44, {780, 160}, {0, 150});
    ui::Image* track = dui::AddImage(p, "ImgProgressTrack", "UI/Dialog/panel_bg", {760, 64}, {0, 10});
    parts.progress = dui::AddImage(track->GetNode(), "Progress", "", {736, 40});
    parts.progress->SetColor(ui::Color{1.0f, 0.784f, 0.239f, 1.0f});  // gold #FFC83D
    parts.progress->SetFillMethod(ui::FillMethod::Horizontal);
    parts.progress->SetFillOrigin(ui::FillOrigin::Left);
    parts.progress->SetFillAmount(0);
    parts.progress->SetRaycastTarget(false);
    parts.txtProgress = dui::AddText(p, "TxtProgress", FormatProgress(0), 40, {760, 70}, {0, -80});
    parts.btnUpdateNow = dui::AddButton(p, "BtnUpdateNow", dui::kButtonPrimary, "Update Now", {420, 130}, {0, -300});
    return root->AddBehaviour<DialogAutoUpdateController>(parts);
}

DialogAutoUpdateController::DialogAutoUpdateController(const Parts& parts)
    : DialogBase(parts.mainPanel),
      txtVersion_(parts.txtVersion),
      txtDescription_(parts.txtDescription),
      progress_(parts.progress),
      txtProgress_(parts.txtProgress),
      btnUpdateNow_(parts.btnUpdateNow),
      btnClose_(parts.btnClose),
      btnOff_(parts.btnOff) {}

DialogAutoUpdateController::~DialogAutoUpdateController() = default;

std::filesystem::path DialogAutoUpdateController::PackagePath() {
    return Device::PersistentDataPath() / kPackageFolder / kPackageFileName;
}

// Rounds to a whole percent with ties going to the even number: 12.5 stays 12, 13.5 becomes 14 and
// 12.51 becomes 13. NaN and infinity are turned into 0 first, because converting them to an
// integer is undefined.
std::string DialogAutoUpdateController::FormatProgress(double percent) {
    if (!std::isfinite(percent)) percent = 0;
    // Halves go to the even neighbour whatever the floating-point rounding mode is.
    double whole = std::floor(percent);
    const double fraction = percent - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    return "Complete: " + std::to_string(static_cast<long long>(whole)) + " %";
}

void DialogAutoUpdateController::InitDialog(const UpdateModel& model) {
    // Stored before StartDownload runs, since that method reads the link from data.
    data = model;
    if (ui::Text* t = txtVersion_.Get()) t->SetText("Current Version: " + Device::Profile().AppVersion);
    if (ui::Text* t = txtDescription_.Get()) t->SetText("Updating your app for better performance!");
    if (ui::Button* b = btnUpdateNow_.Get()) b->SetInteractable(true);
    if (ApplicationDialogManager::Instance) ApplicationDialogManager::Instance->HideLoader();
    DialogBase::InitDialog();
    StartDownload();
}

void DialogAutoUpdateController::BindButtons() {
    Bind(btnUpdateNow_.Get(), [this] {
        // Stays disabled until InitDialog enables it again, so one opening of the dialog allows
        // one manual restart. The restart drops a transfer still under way and begins again from
        // zero.
        if (ui::Button* b = btnUpdateNow_.Get()) b->SetInteractable(false);
        StartDownload();
    });
    Bind(btnClose_.Get(), [this] {
        // Closing declines the update: nothing may be installed while the panel animates away.
        CancelDownload();
        HideDialog();
    });
    // BtnOff (the shade) takes the taps around the panel and does nothing with them.
}

// The routine check keeps a transfer from getting a second polling routine when one is already
// running.
void DialogAutoUpdateController::OnEnable() {
    DialogBase::OnEnable();
    // InitDialog starts the transfer before the open animation shows the dialog; its progress
    // routine can only run from here on.
    if (transfer_ && !IsRunning(routine_)) routine_ = StartCoroutine(DownloadRoutine(transfer_));
}

void DialogAutoUpdateController::OnDisable() {
    DialogBase::OnDisable();
    // However the dialog gets disabled, a transfer still in progress ends here, so it cannot go on
    // to install anything unseen.
    CancelDownload();
}

void DialogAutoUpdateController::StartDownload() {
    // Ends the previous transfer and its routine first, so at most one of each belongs to the
    // dialog.
    CancelDownload();
    if (!http_) http_ = std::make_unique<HttpClient>();
    auto transfer = std::make_shared<Transfer>();
    const std::weak_ptr<Transfer> weak = transfer;
    HttpOptions options;
    options.timeoutSeconds = DownloadTimeoutSeconds;
    options.maxBodyBytes = MaxPackageBytes;
    options.headers = {{"User-Agent", std::string(kUserAgent)}};
    transfer->id = http_->Get(
        data.AndroidAppLink,
        [weak](const HttpResult& result) {
            if (auto t = weak.lock()) t->result = result;
        },
        [weak](int64_t received, int64_t total) {
            // A report that comes after the result is dropped, and so is one for a transfer that
            // no longer exists.
            if (auto t = weak.lock(); t && !t->result) {
                t->received = received;
                t->total = total;
            }
        },
        std::move(options));
    transfer_ = transfer;
    ++downloads_;
    state_ = UpdateState::Downloading;
    ShowProgress(0, 0);
    // While the node is inactive no routine is started here; OnEnable finds transfer_ set and
    // starts it.
    if (GetNode() && GetNode()->ActiveInHierarchy()) routine_ = StartCoroutine(DownloadRoutine(transfer));
}

void DialogAutoUpdateController::CancelDownload() {
    if (transfer_) {
        // A request that already has its result has ended, so only an unfinished one is cancelled.
        if (http_ && !transfer_->result) http_->Cancel(transfer_->id);
        transfer_.reset();
        // DownloadRoutine clears transfer_ before Finish sets an end state, so hiding the dialog
        // afterwards skips this block and Failed, Refused or HandedOver is kept.
        if (state_ == UpdateState::Downloading) state_ = UpdateState::Idle;
    }
    if (IsRunning(routine_)) StopCoroutine(routine_);
    routine_ = {};
}

Routine DialogAutoUpdateController::DownloadRoutine(std::shared_ptr<Transfer> transfer) {
    // Always one frame first: when OnEnable starts this routine the transfer may have ended
    // already, and the hand-over should not run inside OnEnable.
    do {
        // Skips both the unknown size (-1) and a size of 0, which would divide by zero. With 30 of
        // 120 bytes received, the bar is filled to 0.25 and the text shows 25 %.
        if (transfer->total > 0) {
            const double received = static_cast<double>(transfer->received);
            const double total = static_cast<double>(transfer->total);
            ShowProgress(received / total, received * 100.0 / total);
        }
        co_await NextFrame();
    } while (!transfer->result);
    // Detached first: nothing below may stop this routine while it runs.
    transfer_.reset();
    routine_ = {};
    // The routine's own shared pointer keeps the result alive here, although transfer_ has been
    // cleared.
    Finish(*transfer);
}

void DialogAutoUpdateController::ShowProgress(double fill, double percent) {
    // This runs every frame, so widgets are touched only when the value changes. The comparison is
    // made in float because the fill is set as a float: 0.1 as a double does not equal 0.1f, so an
    // unconverted comparison would keep seeing a change.
    if (ui::Image* bar = progress_.Get(); bar && bar->FillAmount() != static_cast<float>(fill))
        bar->SetFillAmount(static_cast<float>(fill));
    if (ui::Text* text = txtProgress_.Get()) {
        std::string shown = FormatProgress(percent);
        if (text->Content() != shown) text->SetText(std::move(shown));
    }
}

void DialogAutoUpdateController::Finish(Transfer& transfer) {
    // Needs a transfer whose result is set; DownloadRoutine ensures this by leaving its loop only
    // then.
    HttpResult& result = *transfer.result;
    // A failed download ends like a package that does not verify: nothing stays behind.
    if (!result.Ok()) return Refuse("the download failed: " + result.error);
    // The routine may never have shown a fraction, as when the server gave no size, so the full
    // bar is set explicitly.
    ShowProgress(1, 100);

    const std::filesystem::path file = PackagePath();
    std::error_code ec;
    // A folder that already exists is not an error, so ec reports only a real failure to provide
    // it.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        LogLine("update: cannot create " + file.parent_path().string() + ": " + ec.message());
        state_ = UpdateState::Failed;
        return;
    }
    // Mode 0644 lets the owner write the file and other accounts read it.
    Result<void> written = WriteFileAtomic(file, result.body, 0644);
    // Swapping with an empty temporary releases the buffer at once, whereas clear() may keep its
    // capacity.
    std::string().swap(result.body);  // the package may be large; it lives on in the file only
    if (!written) {
        LogLine("update: cannot write the package: " + written.error());
        state_ = UpdateState::Failed;
        return;
    }

    // Verification comes before installation, and a package that fails it is deleted by Refuse
    // without reaching Install. If the installer itself does not start, the state becomes Failed
    // and the verified file stays on disk.
    PackageInstaller& installer = PackageInstaller::Current();
    if (Result<void> verified = installer.VerifyPackage(file); !verified) return Refuse(verified.error());
    if (Result<void> installed = installer.Install(file); !installed) {
        LogLine("update: the installer did not start: " + installed.error());
        state_ = UpdateState::Failed;
        return;
    }
    LogLine("update: " + file.string() + " handed to the installer; quitting");
    state_ = UpdateState::HandedOver;
    ApplicationManager::Quit();
}

// Serves both failed downloads and packages that do not verify. The path is the same for each
// attempt, so after a failed download this also deletes a package left by an earlier one.
void DialogAutoUpdateController::Refuse(const std::string& reason) {
    const std::filesystem::path file = PackagePath();
    std::error_code ec;
    // With no file there, remove returns false and leaves ec clear, so the log line mentions
    // neither a deletion nor an error.
    const bool removed = std::filesystem::remove(file, ec);
    LogLine("update: package refused (" + reason + ")" +
            (ec ? "; cannot delete " + file.string() + ": " + ec.message()
                : removed ? "; deleted " + file.string() : ""));
    state_ = UpdateState::Refused;
}

}  // namespace ludo
