/*
 * Drives the two set-up dialogs of a match on one device, from opening to the start of the game.
 * Open loads the profile and a fresh table record, the control handlers write the user's choices
 * into that record, and START turns record and profile into seats for LaunchLocalMatch. The record
 * is the state the handlers share, so it must be in place before the controls are reset or read.
 * Listeners on toggles and name fields are removed again in OnDisable.
 */
#include "screens/lobby/LocalSetupDialogs.h"

#include "app/AudioManager.h"
#include "app/PreferenceManager.h"
#include "screens/lobby/LocalMatchSetup.h"
#include "core/text/Utf8.h"
#include "screens/signin/ScreenWidgets.h"
#include "platform/time/Log.h"

namespace ludo {

namespace {

// The seat builders answer an unsupported player count with an empty list, so that case ends here
// with a log line and nothing is stored. A failed start is logged as well; neither case closes the
// dialog from here.
void LaunchLocalMatch(const TableInfoModel& table, const std::vector<LPlayerData>& seats) {
    if (seats.empty()) {
        LogLine("lobby: no seats for " + std::to_string(table.MaxPlayer) + " players");
        return;
    }
    if (auto started = StartLocalMatch(table, seats); !started) LogLine("lobby: " + started.error());
}

}  // namespace

// ---- shared ---------------------------------------------------------------------------------

void LocalSetupDialog::Open(TableInfoModel freshTable) {
    // Profile and table are set before the base class shows the dialog, because showing it binds
    // the handlers that work on them.
    userProfile = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    tableInfo = std::move(freshTable);
    DialogBase::InitDialog();
}

// Keeps each listener id beside a reference to its toggle, since OnDisable needs both to remove
// the handler. A null toggle is skipped.
void LocalSetupDialog::BindToggle(ui::Toggle* toggle, std::function<void(bool)> onChanged) {
    if (!toggle) return;
    toggleBindings_.emplace_back(toggle, toggle->onValueChanged.AddListener(std::move(onChanged)));
}

void LocalSetupDialog::OnDisable() {
    // A toggle that is already gone gives null and is passed over. The list is cleared afterwards
    // so that the next opening starts without stale ids.
    for (auto& [toggle, id] : toggleBindings_)
        if (ui::Toggle* t = toggle.Get()) t->onValueChanged.RemoveListener(id);
    toggleBindings_.clear();
    DialogBase::OnDisable();
}

// ---- pass-and-play ----------------------------------------------------------------------------

void PlayOfflineSettingsController::InitDialog() {
    // Open replaces tableInfo, so it has to run before ArrangeRows writes the player count into
    // it.
    Open(FreshPassAndPlayTable());
    // Reset before the handlers are bound (they are bound when the dialog becomes visible).
    parts_.toggleTwoPlayers->SetIsOnWithoutNotify(true);
    parts_.toggleThreePlayers->SetIsOnWithoutNotify(false);
    parts_.toggleFourPlayers->SetIsOnWithoutNotify(false);
    ArrangeRows(2);
}

// The index i picks the colour row, while place counts only the rows shown. For two players red
// takes place 0 at y 210, and yellow, although its i is 2, takes place 1 at 210 - 150 = 60 with
// the hint "Player2". For four players the rows stand at 210, 60, -90 and -240.
void PlayOfflineSettingsController::ArrangeRows(int players) {
    // Visible rows close up from the top, so two players show red then yellow with no gap.
    constexpr float kTop = 210;
    constexpr float kStep = 150;
    const std::array<bool, 4> shown{true, players >= 3, true, players >= 4};
    int place = 0;
    for (size_t i = 0; i < parts_.rows.size(); ++i) {
        ui::Node* row = parts_.rows[i];
        if (!row) continue;
        row->SetActive(shown[i]);
        if (!shown[i]) continue;
        // The placeholder names the seat as the game will when the field stays empty.
        if (ui::InputField* field = parts_.nameFields[i])
            if (ui::Node* hint = field->Placeholder())
                if (auto* text = hint->GetBehaviour<ui::Text>()) text->SetText(PassAndPlayDefaultName(place));
        row->SetAnchoredPosition(0, kTop - kStep * static_cast<float>(place++));
        ShowNameLength(i);
    }
    tableInfo.MaxPlayer = players;
}

// An option that is switched off reports a change too, so the player handlers act only on true.
void PlayOfflineSettingsController::BindButtons() {
    BindToggle(parts_.toggleTwoPlayers, [this](bool on) {
        if (!on) return;
        AudioManager::PlayClickSound();
        ArrangeRows(2);
    });
    BindToggle(parts_.toggleThreePlayers, [this](bool on) {
        if (on) ArrangeRows(3);
    });
    BindToggle(parts_.toggleFourPlayers, [this](bool on) {
        if (!on) return;
        AudioManager::PlayClickSound();
        ArrangeRows(4);
    });
    Bind(parts_.btnBack, [this] { HideDialog(); });
    Bind(parts_.btnStart, [this] { OnStart(); });
    // The index is captured by value, so each field updates its own counter.
    for (size_t i = 0; i < parts_.nameFields.size(); ++i)
        if (ui::InputField* field = parts_.nameFields[i])
            nameListeners_[i] = field->onValueChanged.AddListener([this, i](const std::string&) { ShowNameLength(i); });
}

// Typed names do not carry over to the next opening. The text is cleared without notification,
// after the listener is gone, so the counter has to be redrawn by hand. Id 0 marks a field without
// a listener.
void PlayOfflineSettingsController::OnDisable() {
    LocalSetupDialog::OnDisable();
    for (size_t i = 0; i < parts_.nameFields.size(); ++i) {
        ui::InputField* field = parts_.nameFields[i];
        if (!field) continue;
        if (nameListeners_[i]) field->onValueChanged.RemoveListener(nameListeners_[i]);
        nameListeners_[i] = 0;
        field->SetTextWithoutNotify("");
        ShowNameLength(i);
    }
}

// Counts characters, not bytes, to match the limit: "José" takes five bytes in UTF-8 but shows
// "4/12". At 12 the counter turns gold.
void PlayOfflineSettingsController::ShowNameLength(size_t row) {
    ui::InputField* field = parts_.nameFields[row];
    ui::Text* length = parts_.nameLengths[row];
    if (!field || !length) return;
    const int used = static_cast<int>(Utf8Length(field->GetText()));
    length->SetText(std::to_string(used) + "/" + std::to_string(kPassAndPlayNameLimit));
    length->SetColor(used >= kPassAndPlayNameLimit ? screen_ui::kGold : screen_ui::kSoftWhite);
}

// Reads the fields of hidden rows too, so the array keeps its colour order whatever the player
// count. A missing field leaves an empty string, which gives the default name.
void PlayOfflineSettingsController::OnStart() {
    std::array<std::string, 4> names;
    for (size_t i = 0; i < names.size(); ++i)
        if (parts_.nameFields[i]) names[i] = parts_.nameFields[i]->GetText();
    LaunchLocalMatch(tableInfo, BuildPassAndPlaySeats(userProfile.UserId, tableInfo.MaxPlayer, names));
}

// ---- against the computer ---------------------------------------------------------------------

void PlayVsComputerGameSettingsController::InitDialog() {
    // The controls are then set to agree with the fresh record: two players and the first colour,
    // red.
    Open(FreshComputerTable());
    parts_.toggleTwoPlayers->SetIsOnWithoutNotify(true);
    parts_.toggleFourPlayers->SetIsOnWithoutNotify(false);
    for (size_t i = 0; i < parts_.colourToggles.size(); ++i)
        if (parts_.colourToggles[i]) parts_.colourToggles[i]->SetIsOnWithoutNotify(i == 0);
}

// The record is written only when a toggle turns on, so it does not matter whether the old or the
// new option reports first.
void PlayVsComputerGameSettingsController::BindButtons() {
    BindToggle(parts_.toggleTwoPlayers, [this](bool on) {
        AudioManager::PlayClickSound();
        if (on) tableInfo.MaxPlayer = 2;
    });
    BindToggle(parts_.toggleFourPlayers, [this](bool on) {
        AudioManager::PlayClickSound();
        if (on) tableInfo.MaxPlayer = 4;
    });
    // Must keep the order of parts_.colourToggles: index 2 is ToggleYellow and writes yellow.
    constexpr std::array<PinColor, 4> kColours{PinColor::red, PinColor::green, PinColor::yellow, PinColor::blue};
    for (size_t i = 0; i < parts_.colourToggles.size(); ++i)
        BindToggle(parts_.colourToggles[i], [this, colour = kColours[i]](bool on) {
            AudioManager::PlayClickSound();
            if (on) tableInfo.pinColor = colour;
        });
    Bind(parts_.btnBack, [this] { HideDialog(); });
    Bind(parts_.btnStart, [this] { OnStart(); });
}

void PlayVsComputerGameSettingsController::OnStart() {
    LaunchLocalMatch(tableInfo, BuildComputerSeats(userProfile.UserId, tableInfo.MaxPlayer));
}

}  // namespace ludo
