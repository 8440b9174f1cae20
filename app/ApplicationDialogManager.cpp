/*
 * Builds the shared dialogs, loaders and toast as one subtree and forwards calls to them. Becoming
 * active publishes Instance, installs the toast hook and subscribes to the back key and to screen
 * changes; OnDisable drops the two subscriptions, while Instance and the hook stay until
 * OnDestroy. Each forwarder looks its dialog up through a Ref and does nothing when that yields
 * null. A screen change closes the dialogs whose actions belong to the old screen.
 */
#include "app/ApplicationDialogManager.h"

#include <utility>

#include "app/ApplicationManager.h"
#include "app/Constant.h"
#include "app/DialogBuilder.h"
#include "app/DialogControllers.h"
#include "app/LoaderDialogController.h"
#include "app/ToastController.h"
#include "platform/screens/ScreenManager.h"
#include "platform/ui/Tree.h"

namespace ludo {

ApplicationDialogManager* ApplicationDialogManager::Create(ui::Node* parent) {
    if (!parent) {
        ScreenManager* screens = ScreenManager::CurrentOrNull();
        parent = screens ? screens->PersistentRoot() : ui::Tree::Current().Root();
    }
    auto root = dialog_ui::FullScreen("ApplicationDialogManager");
    ui::Node* dialogs = root->AddChild(dialog_ui::FullScreen("Dialogs"));
    Parts parts{};
    // Drawing order: later siblings in front; InitDialog brings a dialog to the front.
    parts.info = InfoDialogController::Build(dialogs);
    parts.confirmation = ConfirmationDialogController::Build(dialogs);
    parts.exit = ExitGameDialogController::Build(dialogs);
    parts.dataLoader = DataLoaderDialogController::Build(dialogs);
    parts.loader = LoaderDialogController::Build(dialogs);
    // Toasts get their own layer after "Dialogs", so they stay in front even when InitDialog
    // reorders the dialogs among themselves.
    parts.toast = ToastController::Build(root->AddChild(dialog_ui::FullScreen("Toasts")));
    auto* manager = root->AddBehaviour<ApplicationDialogManager>(parts);
    // Attached last, so the dialogs and the manager are already in place when the subtree joins
    // its parent.
    parent->AddChild(std::move(root));
    return manager;
}

ApplicationDialogManager::ApplicationDialogManager(const Parts& parts)
    : loader_(parts.loader),
      dataLoader_(parts.dataLoader),
      info_(parts.info),
      confirmation_(parts.confirmation),
      exit_(parts.exit),
      toast_(parts.toast) {}

// Clears Instance only while it still points here, so a manager that has been replaced does not
// unregister its successor.
ApplicationDialogManager::~ApplicationDialogManager() {
    if (Instance == this) Instance = nullptr;
}

std::string ApplicationDialogManager::CurrentScreen() {
    ScreenManager* screens = ScreenManager::CurrentOrNull();
    return screens ? screens->ActiveScreenName() : std::string();
}

void ApplicationDialogManager::OnEnable() {
    Instance = this;
    // The hook captures nothing and looks Instance up on each call, so a toast that arrives after
    // the manager has gone is dropped instead of reaching a dead object.
    ApplicationManager::ToastPresenter = [](const std::string& message, bool autoHide) {
        if (Instance) Instance->ShowToast(message, autoHide);
    };
    // Without a tree the id stays 0, which OnDisable reads as nothing to remove.
    if (ui::Tree* tree = GetTree()) backKeyListener_ = tree->onBackKey.AddListener([this] { OnBackKey(); });
    screens_ = ScreenManager::CurrentOrNull();
    if (screens_)
        screenListener_ =
            screens_->onScreenChanged.AddListener([this](const std::string&, const std::string&) { OnScreenChanged(); });
}

// Must mirror OnEnable: a listener left behind would call into this object through its captured
// pointer, and enabling again would add a second one.
void ApplicationDialogManager::OnDisable() {
    if (ui::Tree* tree = GetTree(); tree && backKeyListener_) tree->onBackKey.RemoveListener(backKeyListener_);
    backKeyListener_ = 0;
    // screens_ is a plain pointer that may outlive its target, so it is compared with the current
    // manager before it is used.
    if (screens_ && ScreenManager::CurrentOrNull() == screens_ && screenListener_)
        screens_->onScreenChanged.RemoveListener(screenListener_);
    screens_ = nullptr;
    screenListener_ = 0;
}

// The exchange makes the exemption work once: a confirmation opened during a screen's construction
// survives that screen's arrival, and the next change closes it.
void ApplicationDialogManager::OnScreenChanged() {
    // A confirmation left open by the previous screen would run its actions on a screen that is
    // gone (and cover the new one); the new screen's own offer stays.
    if (!std::exchange(confirmationForComingScreen_, false)) HideConfirmationDialog();
    HideExitGameDialog();
}

// Leaves the toast hook alone when another manager has taken over Instance, since the hook then
// serves that one.
void ApplicationDialogManager::OnDestroy() {
    if (Instance != this) return;
    Instance = nullptr;
    ApplicationManager::ToastPresenter = nullptr;
}

void ApplicationDialogManager::OnBackKey() {
    if (CurrentScreen() == Constant::SCENE_GAME) return;
    ShowExitDialog();
}

void ApplicationDialogManager::ShowLoader(std::string_view message) {
    if (auto* l = loader_.Get()) l->ShowLoader(message, CurrentScreen() == Constant::SCENE_SPLASH);
}

void ApplicationDialogManager::HideLoader() {
    if (auto* l = loader_.Get()) l->HideLoader();
}

void ApplicationDialogManager::ShowDataLoader() {
    if (auto* d = dataLoader_.Get()) d->ShowDataLoader();
}

void ApplicationDialogManager::HideDataLoader() {
    if (auto* d = dataLoader_.Get()) d->HideDataLoader();
}

void ApplicationDialogManager::ShowInfoDialog(std::string_view title, std::string_view message,
                                              std::string_view buttonText, std::function<void()> buttonAction,
                                              std::string_view icon) {
    if (auto* d = info_.Get()) d->ShowInfoDialog(title, message, buttonText, std::move(buttonAction), icon);
}

void ApplicationDialogManager::ShowConfirmationDialog(std::string_view title, std::string_view message,
                                                      std::string_view confirmText, std::string_view cancelText,
                                                      std::function<void()> confirmAction,
                                                      std::function<void()> cancelAction, ui::TextAnchor alignment) {
    // While a screen is being built the old screen root is gone and the new one not yet placed.
    ScreenManager* screens = ScreenManager::CurrentOrNull();
    // Worked out anew on each call, so a confirmation opened later on a finished screen clears an
    // earlier exemption. With no screen manager the result is false.
    confirmationForComingScreen_ = screens && !screens->ScreenRoot();
    if (auto* d = confirmation_.Get())
        d->ShowConfirmationDialog(title, message, confirmText, cancelText, std::move(confirmAction),
                                  std::move(cancelAction), alignment);
}

void ApplicationDialogManager::HideConfirmationDialog() {
    if (auto* d = confirmation_.Get()) d->HideConfirmationDialog();
}

void ApplicationDialogManager::ShowExitDialog() {
    if (auto* d = exit_.Get()) d->InitDialog();
}

void ApplicationDialogManager::HideExitGameDialog() {
    if (auto* d = exit_.Get()) d->HideExitGameDialog();
}

void ApplicationDialogManager::ShowToast(std::string_view message, bool isAutoHide) {
    if (auto* t = toast_.Get()) t->ShowToast(message, isAutoHide);
}

}  // namespace ludo
