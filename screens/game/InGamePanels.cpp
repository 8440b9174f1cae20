/*
 * Connects the game controller to the panels of the match screen. InGameShell stands in for the
 * controller's shell and turns its requests into calls on the panels; toasts go to the previous
 * shell when there is no message panel. AttachInGamePanels installs that shell, builds the panels
 * under the controller's node and hands their nodes and callbacks back to the controller and the
 * menu. InstallInGamePanels triggers this whenever the game screen appears, and destroying the
 * panels puts the previous shell back.
 */
#include "screens/game/InGamePanels.h"

#include "app/Constant.h"
#include "game/LGameController.h"
#include "screens/game/ChatDialogController.h"
#include "screens/game/EmojiItem.h"
#include "screens/game/GameMenuController.h"
#include "screens/game/GameMessage.h"
#include "screens/game/GameSettingsDialogController.h"
#include "screens/game/GameStartController.h"
#include "screens/game/GameWinDialogController.h"
#include "screens/game/InGameWidgets.h"
#include "screens/game/GameRuleDialogController.h"
#include "screens/game/RemovePlayerDialogController.h"
#include "platform/screens/ScreenManager.h"
#include "platform/tween/Tween.h"
#include "screens/game/EvenOddPanel.h"
#include "screens/lobby/SearchingPanelController.h"

namespace ludo {

// ---- InGameShell -----------------------------------------------------------------------------

void InGameShell::ShowGameToast(std::string_view message) {
    // The panel pointer is looked up on each call, because the shell is installed before the
    // panels are built. Until then, toasts go to the inner shell.
    if (GameMessage* m = panels_.Messages)
        m->ShowToast(message, true);
    else
        inner_.ShowGameToast(message);
}

void InGameShell::ShowGameWaitingToast(std::string_view message, int waitSeconds) {
    if (GameMessage* m = panels_.Messages)
        m->ShowGameWaitingToast(message, waitSeconds);
    else
        inner_.ShowGameWaitingToast(message, waitSeconds);
}

void InGameShell::HideGameWaitingToast() {
    if (GameMessage* m = panels_.Messages)
        m->HideGameWaitingToast();
    else
        inner_.HideGameWaitingToast();
}

void InGameShell::ShowGameStartCountdown() {
    // Activating the panel is enough: the controller starts its countdown when it is enabled.
    if (GameStartController* c = panels_.StartCountdown) c->SetActive(true);
}

void InGameShell::ShowGameMenu(GameType gameType) {
    if (GameMenuController* m = panels_.Menu) m->Show(gameType);
}

void InGameShell::ShowResultDialog(const std::vector<LWinningDataModel>& result, std::function<void()> onBackToLobby,
                                   bool isLocalGame) {
    GameWinDialogController* dialog = panels_.Result;
    if (!dialog) return;
    // The id and the picture loader have to be in place before InitDialog, which uses both while
    // filling the rows.
    dialog->UserId = panels_.Controller().UserProfile.UserId;
    dialog->shell = this;
    // The last argument separates a match against the computer from pass-and-play, as both can
    // arrive with isLocalGame set and need different banners.
    dialog->InitDialog(result, std::move(onBackToLobby), isLocalGame,
                       panels_.Controller().tableInfo.gameType == GameType::COMPUTER);
}

void InGameShell::ShowRemovePlayerDialog(const std::vector<LPlayerBaseController*>& players,
                                         std::function<void(const std::string&)> onPlayerRemove) {
    if (RemovePlayerDialogController* d = panels_.RemovePlayerDialog) d->Init(players, std::move(onPlayerRemove));
}

void InGameShell::ShowGameRules() {
    if (GameRuleDialogController* d = panels_.Rules) d->ShowRules();
}

void InGameShell::ShowChatDialog(std::function<void(const std::string&)> onSend) {
    if (ChatDialogController* d = panels_.Chat) d->InitDialog(std::move(onSend));
}

void InGameShell::ShowSearchingPanel(const TableInfoModel& table) {
    if (SearchingPanelController* p = panels_.Searching) p->InitDialog(table);
}

void InGameShell::HideSearchingPanel() {
    if (SearchingPanelController* p = panels_.Searching) p->SetActive(false);
}

bool InGameShell::IsSearchingPanelShown() {
    SearchingPanelController* p = panels_.Searching;
    // Both the panel's own IsActive flag and its node's active state must hold; either one alone
    // does not count as shown.
    return p && p->IsActive && p->GetNode()->ActiveSelf();
}

void InGameShell::SetSearchRoomTimer(int seconds) {
    if (SearchingPanelController* p = panels_.Searching) p->SetRoomTimer(seconds);
}

void InGameShell::OnSearchJoinPlayer(int homeIndex, const std::string& picUrl, const std::string& name) {
    if (SearchingPanelController* p = panels_.Searching) p->OnJoinPlayer(homeIndex, picUrl, name);
}

void InGameShell::OnSearchLeftPlayer(int homeIndex) {
    if (SearchingPanelController* p = panels_.Searching) p->OnLeftPlayer(homeIndex);
}

void InGameShell::OnSearchGameStart() {
    // A start that arrives while the panel is hidden is ignored. The empty callback means nothing
    // further is run from here.
    if (SearchingPanelController* p = panels_.Searching; p && IsSearchingPanelShown()) p->OnGameStart([] {});
}

void InGameShell::ShowPrivateRoomDialog(const PrivateGameDataModel& data, std::function<void()> onBackToLobby) {
    if (PrivateRoomInfoDialogController* d = panels_.PrivateRoom) d->InitDialog(data, std::move(onBackToLobby));
}

void InGameShell::HidePrivateRoomDialog() {
    // Both are told to hide, because the inner shell may have a private room dialog of its own.
    if (PrivateRoomInfoDialogController* d = panels_.PrivateRoom) d->SetActive(false);
    inner_.HidePrivateRoomDialog();
}

// Flies a copy of the template from one node to the other, plays the emoji there and then removes
// the copy. If the template, the parent or either end is missing, nothing happens.
void InGameShell::FlyEmoji(Emoji emoji, ui::Node* from, ui::Node* to) {
    EmojiItem* item = panels_.EmojiTemplate;
    ui::Node* parent = panels_.Controller().EmojiParent;
    if (!item || !from || !to || !parent) return;
    ui::Node* copy = parent->AddChild(item->GetNode()->Clone());
    copy->SetActive(true);
    // World coordinates are used because the two ends and the emoji parent can sit under different
    // nodes with different local origins.
    copy->SetWorldPosition(from->WorldRect().Center());
    auto* flying = copy->GetBehaviour<EmojiItem>();
    if (!flying) return;
    flying->SetEmojiSprites(emoji);
    // The copy can be destroyed during the 0.3 s flight or while the emoji plays, so both
    // callbacks go through a checked reference.
    const ui::NodeRef ref(copy);
    Tween::MoveWorld(copy, to->WorldRect().Center(), 0.3).OnComplete([ref, emoji] {
        ui::Node* n = ref.Get();
        EmojiItem* e = n ? n->GetBehaviour<EmojiItem>() : nullptr;
        if (!e) return;
        // The copy removes itself once playing ends, so repeated emojis do not pile up under the
        // parent.
        e->Play(emoji, [ref] {
            if (ui::Node* done = ref.Get()) done->Destroy();
        });
    });
}

// ---- InGamePanels ----------------------------------------------------------------------------

InGamePanels::InGamePanels(LGameController& controller) : controller_(controller) {}

InGamePanels::~InGamePanels() = default;

// Keeps the shell found on the controller as the inner one, with the null shell as a substitute so
// that forwarding needs no null check. It must run once per instance: a second call would take the
// wrapper itself as the inner shell.
void InGamePanels::Install() {
    inner_ = controller_.shell ? controller_.shell : &NullGameShell();
    shell_ = std::make_unique<InGameShell>(*inner_, *this);
    controller_.shell = shell_.get();
}

// Restores the inner shell only if the controller still uses this wrapper; a shell set by someone
// else afterwards is left alone.
void InGamePanels::Uninstall() {
    // The controller sits on this node, so it is still here; it must not keep a dangling shell.
    if (shell_ && controller_.shell == shell_.get()) controller_.shell = inner_;
}

void InGamePanels::OnDestroy() { Uninstall(); }

// Can be called repeatedly for the same controller: panels already on the node are returned
// unchanged, so nothing is built or wrapped twice. The result is null when the controller has no
// node.
InGamePanels* AttachInGamePanels(LGameController& controller) {
    ui::Node* node = controller.GetNode();
    if (!node) return nullptr;
    if (auto* existing = node->GetBehaviour<InGamePanels>()) return existing;
    auto* panels = node->AddBehaviour<InGamePanels>(controller);
    // Comes before the dialogs are built, because the remove-player dialog is handed the new
    // shell.
    panels->Install();
    GameShell* shell = panels->shell_.get();

    ui::Node* dialogs = node->FindInChildren("Dialogs");
    if (!dialogs) dialogs = node->AddChild(dialog_ui::FullScreen("Dialogs"));
    panels->Menu = GameMenuController::Build(dialogs);
    panels->Settings = GameSettingsDialogController::Build(dialogs);
    panels->RemovePlayerDialog = RemovePlayerDialogController::Build(dialogs, shell);
    panels->Chat = ChatDialogController::Build(dialogs);
    panels->Result = GameWinDialogController::Build(dialogs);
    panels->PrivateRoom = PrivateRoomInfoDialogController::Build(dialogs);
    // Without a searching node on the controller the pointer is left unset, and the shell's search
    // calls then do nothing.
    if (controller.SearchingPanel) panels->Searching = SearchingPanelController::Build(controller.SearchingPanel);
    BuildEvenOddPanel(controller);
    panels->Rules = GameRuleDialogController::Build(dialogs);

    if (!controller.GameStartPanel) {
        controller.GameStartPanel = node->AddChild(dialog_ui::FullScreen("GameStartPanel"));
        // Must be hidden before the start controller is added: enabling that controller starts the
        // countdown, which would otherwise run as soon as the screen is built.
        controller.GameStartPanel->SetActive(false);
    }
    panels->StartCountdown = GameStartController::Build(controller.GameStartPanel);
    if (!controller.gameMessage) controller.gameMessage = dialog_ui::AddNode(node, "GameMessage", {1000, 110}, {0, -560});
    panels->Messages = GameMessage::Build(controller.gameMessage);
    if (ui::Node* emoji = controller.emojiItem) {
        // The controller's own emoji node becomes the template that FlyEmoji clones.
        auto* item = emoji->AddBehaviour<EmojiItem>();
        item->ImgIcon = emoji->GetBehaviour<ui::Image>();
        panels->EmojiTemplate = item;
    }

    // The controller gets plain nodes for these dialogs, while the typed pointers stay with the
    // panels.
    controller.MenuDialog = panels->Menu->GetNode();
    controller.RemovePlayerDialog = panels->RemovePlayerDialog->GetNode();
    controller.GameWinDialog = panels->Result->GetNode();
    controller.ChatDialog = panels->Chat->GetNode();
    controller.PrivateRoomInfoDialog = panels->PrivateRoom->GetNode();

    GameMenuController* menu = panels->Menu;
    GameSettingsDialogController* settings = panels->Settings;
    // The handlers capture the settings pointer and the controller by reference, so the menu must
    // not call them after either is gone.
    menu->OnSettings = [settings] { settings->InitDialog(); };
    menu->OnGameRule = [&controller] { controller.GameRules(); };
    menu->OnLeaveGame = [&controller] { controller.LeavePlayerResponse(); };
    menu->OnLeaveRequest = [&controller] { controller.GameLeaveRequest(); };
    return panels;
}

void InstallInGamePanels(ScreenManager& screens, const std::string& assetsDir) {
    // The paths are static and shared by all later screens; an empty folder leaves their previous
    // values in place.
    if (!assetsDir.empty()) {
        GameSettingsDialogController::AppIconFile = std::filesystem::path(assetsDir) / "pictures" / "app_icon.png";
        GameRuleDialogController::RulesFolder = std::filesystem::path(assetsDir) / "rules";
    }
    // The listener is stored in the screen manager it refers to. It attaches panels on each change
    // to the game screen, and a screen without a root or controller is skipped.
    screens.onScreenChanged.AddListener([&screens](const std::string&, const std::string& now) {
        if (now != Constant::SCENE_GAME) return;
        ui::Node* root = screens.ScreenRoot();
        if (!root) return;
        if (auto* controller = root->GetBehaviourInChildren<LGameController>(true)) AttachInGamePanels(*controller);
    });
}

}  // namespace ludo
