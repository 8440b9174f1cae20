#pragma once
// The two loaders of the shell.
//   LoaderDialogController: a blocking shade with the app logo, a spinner, a message (TxtLoading)
//     and a line of dots (TxtLoadingDot). ShowLoader(message) shows it with the message; for a
//     non-empty message the dot routine writes ".", "..", "...", ".", ... every 0.3 s while
//     IsStartLoadar is set, and the dots line is shown (an empty message shows no dots). The logo
//     is hidden on every screen but the start-up screen. A second ShowLoader only replaces the
//     message and restarts the dots. HideLoader stops the dots and hides it (nothing if hidden).
//   DataLoaderDialogController: a blocking shade with a spinner and no text.
// Both draw above the screens inside the dialog manager. Main thread only.
#include <string>
#include <string_view>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"

namespace ludo {

// Turns its node in 30-degree steps while shown (the spinner picture has twelve dots).
class Spinner final : public ui::Behaviour {
public:
    static constexpr double StepSeconds = 0.1;
    std::unique_ptr<ui::Behaviour> Clone() const override { return std::make_unique<Spinner>(*this); }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class LoaderDialogController final : public ui::Behaviour {
public:
    static constexpr double DotSeconds = 0.3;
    // Set while the dot routine runs.
    static inline bool IsStartLoadar = false;

    // Builds the loader (hidden) as the last child of `parent`.
    static LoaderDialogController* Build(ui::Node* parent);

    // `onStartUpScreen`: the current screen is the start-up screen (the logo stays).
    void ShowLoader(std::string_view message, bool onStartUpScreen);
    void HideLoader();
    bool IsShown() const;

    ui::Text* TxtLoading() const { return txtLoading_.Get(); }
    ui::Text* TxtLoadingDot() const { return txtLoadingDot_.Get(); }
    ui::Node* ImgAppLogo() const { return imgAppLogo_.Get(); }

    LoaderDialogController(ui::Text* txtLoading, ui::Text* txtLoadingDot, ui::Node* imgAppLogo)
        : txtLoading_(txtLoading), txtLoadingDot_(txtLoadingDot), imgAppLogo_(imgAppLogo) {}

protected:
    void OnDestroy() override;

private:
    Routine Dots();
    void StopDots();

    ui::Ref<ui::Text> txtLoading_;
    ui::Ref<ui::Text> txtLoadingDot_;
    ui::NodeRef imgAppLogo_;
    RoutineHandle dots_;
};

class DataLoaderDialogController final : public ui::Behaviour {
public:
    static DataLoaderDialogController* Build(ui::Node* parent);

    void ShowDataLoader();
    // Hides it only if it is shown.
    void HideDataLoader();
    bool IsShown() const;
};

}  // namespace ludo
