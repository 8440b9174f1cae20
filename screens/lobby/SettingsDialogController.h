#pragma once
// SettingsDialogController: the lobby's settings ("SettingsDialog"). InitDialog asks for the game
// rules ("gamerules": the first CLASSIC and the first QUICK record) and slides MainPanel in from
// the left. Each time it is shown the four switches take the stored statuses without reports
// (nothing is played or stored), the contact data is read once, and the handlers are attached;
// all are removed when it hides. Every control plays the click sound first:
//   ToggleSound / ToggleVibration / ToggleGameChat  store their status at once
//   ToggleBackgroundSound  stores it and, unless the screen is "_Game", starts or stops the music
//   BtnPrivacyPolicy / BtnTermsAndServices / BtnContactUs  the contact data's links in the browser
//   BtnChangePassword  the change-PIN dialog, not mandatory
//   BtnGameRules  the rules dialog with the fetched rules (empty texts until they came)
//   BtnShare  an invitation with the user's referral code ("Please check internet connection!"
//             without network)
//   BtnLogout  deletes the credential record, signs out of Google and, when that answers, loads
//              "_Login" (no request to the server)
// Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "app/DialogBase.h"
#include "core/wire/AccountRecords.h"
#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class GameRuleDialogController;

class SettingsDialogController final : public DialogBase {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnOff;
        ui::Button* btnClose;
        ui::Toggle* toggleSound;
        ui::Toggle* toggleBackgroundSound;
        ui::Toggle* toggleVibration;
        ui::Toggle* toggleGameChat;
        ui::Button* btnChangePassword;
        ui::Button* btnPrivacyPolicy;
        ui::Button* btnTermsAndServices;
        ui::Button* btnContactUs;
        ui::Button* btnLogout;
        ui::Button* btnShare;
        ui::Button* btnGameRules;
        GameRuleDialogController* gameRules;
    };

    // The dialog as a hidden child "SettingsDialog" of `parent` (with its rules dialog).
    static SettingsDialogController* Build(ui::Node* parent);
    explicit SettingsDialogController(const Parts& parts);

    // Asks for the rules and opens.
    void OpenSettings();

    // The invitation: with the sign-up bonus sentence when `bonusAmt` > 0.
    static std::string ShareText(double bonusAmt, const std::string& refferCode);

    std::string classicRules;
    std::string onegotiRules;

protected:
    void BindButtons() override;
    void OnDisable() override;

private:
    void Share();

    Parts parts_;
    ContactModel contact_;
    std::vector<std::pair<ui::Ref<ui::Toggle>, ListenerId>> toggleListeners_;
};

}  // namespace ludo
