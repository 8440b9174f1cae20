#pragma once
// The two set-up dialogs of a match that runs entirely on the device, opened from the lobby:
//   PlayOfflineSettingsController        pass-and-play for two to four people on one device
//   PlayVsComputerGameSettingsController the user against one or three computer players
// InitDialog brings the dialog to the front, reads the stored profile (a fresh profile when none
// is stored), prepares a fresh table record, opens with the Pop animation, resets the controls
// and binds them. BtnStart builds the seats (LocalMatchSetup) and hands the match over; BtnBack
// closes with Pop. Every handler plays the click sound first (the three-player option excepted).
// Controls are unbound when the dialog is hidden. Main thread only.
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "app/DialogBase.h"
#include "core/wire/AccountRecords.h"
#include "core/wire/GameRecords.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace ludo {

// What both dialogs share: the profile and table being prepared, toggle bindings.
class LocalSetupDialog : public DialogBase {
public:
    UserProfileModel userProfile;
    TableInfoModel tableInfo;

protected:
    explicit LocalSetupDialog(ui::Node* mainPanel) : DialogBase(mainPanel) {}
    // Reads the stored profile (fresh when absent) and brings the dialog up.
    void Open(TableInfoModel freshTable);
    void BindToggle(ui::Toggle* toggle, std::function<void(bool)> onChanged);
    void OnDisable() override;

private:
    std::vector<std::pair<ui::Ref<ui::Toggle>, ListenerId>> toggleBindings_;
};

class PlayOfflineSettingsController final : public LocalSetupDialog {
public:
    // Builds the dialog (hidden, named "PlayOfflineSettings") under `parent`.
    static PlayOfflineSettingsController* Build(ui::Node* parent);

    void InitDialog();
    // Shows the colour rows of `players` (Blue hidden for 3, Green and Blue for 2) and sets
    // tableInfo.MaxPlayer.
    void ArrangeRows(int players);

    struct Parts {
        ui::Node* mainPanel;
        ui::Toggle* toggleTwoPlayers;
        ui::Toggle* toggleThreePlayers;
        ui::Toggle* toggleFourPlayers;
        std::array<ui::Node*, 4> rows;              // Red, Green, Yellow, Blue
        std::array<ui::InputField*, 4> nameFields;  // by colour, as the rows
        std::array<ui::Text*, 4> nameLengths;       // "n/12" beside each field
        ui::Button* btnStart;
        ui::Button* btnBack;
    };
    explicit PlayOfflineSettingsController(const Parts& parts) : LocalSetupDialog(parts.mainPanel), parts_(parts) {}

protected:
    void BindButtons() override;
    void OnDisable() override;

private:
    void OnStart();
    void ShowNameLength(size_t row);
    Parts parts_;
    std::array<ListenerId, 4> nameListeners_{};
};

class PlayVsComputerGameSettingsController final : public LocalSetupDialog {
public:
    // Builds the dialog (hidden, named "PlayVsComputerGameSettings") under `parent`.
    static PlayVsComputerGameSettingsController* Build(ui::Node* parent);

    void InitDialog();

    struct Parts {
        ui::Node* mainPanel;
        ui::Toggle* toggleTwoPlayers;
        ui::Toggle* toggleFourPlayers;
        std::array<ui::Toggle*, 4> colourToggles;  // ToggleRed, ToggleGreen, ToggleYellow, ToggleBlue
        ui::Button* btnStart;
        ui::Button* btnBack;
    };
    explicit PlayVsComputerGameSettingsController(const Parts& parts)
        : LocalSetupDialog(parts.mainPanel), parts_(parts) {}

protected:
    void BindButtons() override;

private:
    void OnStart();
    Parts parts_;
};

}  // namespace ludo
