#pragma once
// GameSettingsDialogController: the settings a player may change during a match. Opens and
// closes with the left slide. On opening the three switches take the stored values of sound
// effects, vibration and chat (before any handler is attached, so nothing is played or
// stored); each switch then plays the click sound and stores its new value at once
// ("pk_enable_audio", "pk_enable_vibration", "pk_enable_chat"). BtnClose and the shade BtnOff
// slide it out. BtnShare: without network the toast "Please check internet connection!";
// otherwise the app icon is written as "capture.png" in the temporary-cache folder and the share
// sheet opens with it, the subject "Let's Play " + BrandName and the invitation text with the
// user's referral code and the product's web address. Main thread only.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/DialogBase.h"
#include "core/wire/AccountRecords.h"
#include "core/Result.h"
#include "platform/ui/Event.h"

namespace ludo {

class GameSettingsDialogController final : public DialogBase {
public:
    // The product's web address at the end of the invitation (a build setting).
    static inline std::string ProductWebAddress = "https://ludovelmora.example/";
    // The built-in picture shared with the invitation ("app_icon" as PNG).
    static inline std::filesystem::path AppIconFile;

    ui::Toggle* ToggleSound = nullptr;
    ui::Toggle* ToggleVibration = nullptr;
    ui::Toggle* ToggleGameChat = nullptr;
    ui::Button* BtnShare = nullptr;
    ui::Button* BtnClose = nullptr;
    ui::Button* BtnOff = nullptr;

    // The dialog as a hidden child "GameSettingsDialog" of `parent`.
    static GameSettingsDialogController* Build(ui::Node* parent);
    explicit GameSettingsDialogController(ui::Node* mainPanel);

    // The invitation text for a referral code.
    static std::string ShareText(const std::string& refferCode);
    // Writes the share picture and opens the share sheet; the reason when it could not.
    static Result<void> ShareInvitation(const ContactModel& contact, const UserProfileModel& profile);

protected:
    void BindButtons() override;
    void OnDisable() override;

private:
    void Share();

    ContactModel contact_;
    std::vector<std::pair<ui::Ref<ui::Toggle>, ListenerId>> toggleListeners_;
};

}  // namespace ludo
