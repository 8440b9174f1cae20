#pragma once
// ApplicationDialogManager: the app-wide host of the modal pieces every screen shares: the
// loader with a message, the data loader without text, the info dialog with one button, the
// confirmation dialog with two, the exit dialog, and the toast. It is built once, in code, under
// the persistent root (drawn above the screens) and lives to the end of the process; Instance is
// set each time it becomes active.
//
// While it is active it is the app's toast presenter (ApplicationManager::ShowToast reaches
// ShowToast) and it listens to the back key: on any screen but "_Game" the key opens the exit
// dialog (during a match the key does nothing; the match has its own menu).
//
// The confirmation and exit dialogs belong to the screen that opened them (their actions act
// on it): a screen change hides them, unless the new screen itself opened the confirmation while
// it was being built (the sign-in's "No Internet" offer). The loader, the data loader, the info
// dialog and the toast stay: they are handed across screen changes on purpose.
// Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class ConfirmationDialogController;
class DataLoaderDialogController;
class ExitGameDialogController;
class InfoDialogController;
class LoaderDialogController;
class ScreenManager;
class ToastController;

class ApplicationDialogManager final : public ui::Behaviour {
public:
    static inline ApplicationDialogManager* Instance = nullptr;

    // Builds the manager with its dialogs under `parent`; by default the screen manager's
    // persistent root (the canvas root when there is no screen manager).
    static ApplicationDialogManager* Create(ui::Node* parent = nullptr);

    // --- loader ---
    // Shows the loader with `message` (empty: no message and no dots). The app logo shows only
    // on the start-up screen.
    void ShowLoader(std::string_view message);
    void HideLoader();
    // --- data loader: a blocking spinner; hiding a hidden one does nothing ---
    void ShowDataLoader();
    void HideDataLoader();
    // --- dialogs ---
    // `icon`: a picture's resource path (dialog_ui::kNetworkIcon, kAlertIcon); empty hides it.
    void ShowInfoDialog(std::string_view title, std::string_view message, std::string_view buttonText,
                        std::function<void()> buttonAction = {}, std::string_view icon = {});
    // The message is always centred, whatever `alignment` says.
    void ShowConfirmationDialog(std::string_view title, std::string_view message, std::string_view confirmText,
                                std::string_view cancelText, std::function<void()> confirmAction,
                                std::function<void()> cancelAction,
                                ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter);
    void HideConfirmationDialog();
    // Opens the exit dialog (what the back key does outside "_Game").
    void ShowExitDialog();
    void HideExitGameDialog();
    // --- toast (use ApplicationManager::ShowToast in screens) ---
    void ShowToast(std::string_view message, bool isAutoHide = true);

    LoaderDialogController* LoaderDialog() const { return loader_.Get(); }
    DataLoaderDialogController* DataLoaderDialog() const { return dataLoader_.Get(); }
    InfoDialogController* InfoDialog() const { return info_.Get(); }
    ConfirmationDialogController* ConfirmationDialog() const { return confirmation_.Get(); }
    ExitGameDialogController* ExitGameDialog() const { return exit_.Get(); }
    ToastController* Toast() const { return toast_.Get(); }

    // The current screen's name ("" before the first screen).
    static std::string CurrentScreen();

    struct Parts {
        LoaderDialogController* loader;
        DataLoaderDialogController* dataLoader;
        InfoDialogController* info;
        ConfirmationDialogController* confirmation;
        ExitGameDialogController* exit;
        ToastController* toast;
    };
    explicit ApplicationDialogManager(const Parts& parts);
    ~ApplicationDialogManager() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnBackKey();
    void OnScreenChanged();

    ui::Ref<LoaderDialogController> loader_;
    ui::Ref<DataLoaderDialogController> dataLoader_;
    ui::Ref<InfoDialogController> info_;
    ui::Ref<ConfirmationDialogController> confirmation_;
    ui::Ref<ExitGameDialogController> exit_;
    ui::Ref<ToastController> toast_;
    ListenerId backKeyListener_ = 0;
    ScreenManager* screens_ = nullptr;
    ListenerId screenListener_ = 0;
    // The confirmation dialog was opened while a screen was being built (it is that screen's).
    bool confirmationForComingScreen_ = false;
};

}  // namespace ludo
