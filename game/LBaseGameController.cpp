/*
 * Carries the start-up steps that do not depend on the kind of match. StartGame sets up the
 * version text and then has the shell hide its loader. The version text is refreshed by an endless
 * routine, and a flag shared by DisplayVersion and OnDisable keeps a second one from starting
 * beside it.
 */
#include "game/LBaseGameController.h"

#include <chrono>
#include <ctime>

#include "game/GameShell.h"

namespace ludo {

void LBaseGameController::StartGame() {
    DisplayVersion();
    if (shell) shell->HideLoader();
}

void LBaseGameController::SetGameMaxPlayers(int MaxPlayer) {
    PlayerPositionTransform.clear();
    for (const rules::SeatAnchorData& anchor : PlayerPositions) {
        const int index = static_cast<int>(anchor.PositionIndex);
        // Two players keep corners 0 and 2, three keep 0 to 2, and any other count keeps every
        // anchor; for 2, 3 and 4 players these match the positions in ComputerSeats.
        const bool used = MaxPlayer == 2 ? (index == 0 || index == 2) : MaxPlayer == 3 ? index <= 2 : true;
        if (used) PlayerPositionTransform.push_back(anchor);
    }
}

void LBaseGameController::DisplayVersion() {
    if (!TxtAppVersion) return;
    if (!EnableAppVersion) {
        TxtAppVersion->GetNode()->SetActive(false);
        return;
    }
    TxtAppVersion->GetNode()->SetActive(true);
    if (versionRunning_) return;
    versionRunning_ = true;
    // Device time and app version, refreshed every second of real time.
    StartCoroutine([this]() -> Routine {
        for (;;) {
            const std::time_t now = std::time(nullptr);
            char stamp[32] = {};
            std::strftime(stamp, sizeof stamp, "%m/%d/%y %I:%M:%S", std::localtime(&now));
            const std::string version = shell ? shell->GetAppVersion() : std::string();
            if (TxtAppVersion) TxtAppVersion->SetText("Date :" + std::string(stamp) + " Version :" + version);
            co_await WaitRealtime(1);
        }
    });
}

void LBaseGameController::ShowToastMessage(const MsgModel& data) {
    if (!shell) return;
    if (data.MsgType == "Flash")
        shell->ShowGameToast(data.Msg);
    else
        shell->ShowGameWaitingToast(data.Msg, 0);
}

// An override has to call this one, or the flag stays set and DisplayVersion starts no new
// routine.
void LBaseGameController::OnDisable() { versionRunning_ = false; }

}  // namespace ludo
