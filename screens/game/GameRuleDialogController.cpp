/*
 * Shows one of two rules texts in a sliding dialog with a pair of tabs. The texts live in
 * classicRules and onegotiRules, and the tab listeners read those members at the moment of a
 * switch, so a text replaced later is picked up without rebinding. ShowRules opens with the texts
 * read from disk and then, if a connection exists, asks the server and overwrites the members when
 * the reply comes. BindButtons records its toggle listeners and OnDisable removes them, so they do
 * not pile up when the dialog is opened again.
 */
#include "screens/game/GameRuleDialogController.h"

#include <fstream>
#include <sstream>

#include "app/AudioManager.h"
#include "core/text/Extensions.h"
#if __has_include("net/RpcController.h")
#include "net/RpcController.h"
#include "net/ServerManager.h"
// Defined when the network header is found; without it the dialog still builds and shows the
// shipped texts.
#define LUDO_RULES_FROM_SERVER 1
#endif
#include "screens/game/InGameWidgets.h"

namespace ludo {

namespace {

// A tab of the rules dialog: a pill that is bright while its toggle is on.
ui::Toggle* AddRulesTab(ui::Node* parent, ui::ToggleGroup* group, std::string name, std::string caption, float x) {
    ui::Image* off = dialog_ui::AddImage(parent, std::move(name), ingame::InGamePictures::PillPurple, {340, 110}, {x, 0});
    ui::Image* on = dialog_ui::AddImage(off->GetNode(), "ImgOn", ingame::InGamePictures::PillPrimary, {340, 110});
    // Touches go through the bright pill to the off picture, which holds the toggle.
    on->SetRaycastTarget(false);
    ui::Text* text = dialog_ui::AddText(off->GetNode(), "TxtCaption", std::move(caption), 40, {300, 80}, {0, 4});
    text->SetBold(true);
    auto* toggle = off->GetNode()->AddBehaviour<ui::Toggle>();
    toggle->SetGraphic(on->GetNode());
    toggle->SetGroup(group);
    return toggle;
}

}  // namespace

GameRuleDialogController* GameRuleDialogController::Build(ui::Node* parent) {
    ui::Node* root = parent->AddChild(dialog_ui::FullScreen("GameRuleDialog"));
    root->SetActive(false);
    ingame::DialogWindow w = ingame::AddDialogWindow(root, "Game Rules", {960, 1500}, {0, 0});
    auto* dialog = root->AddBehaviour<GameRuleDialogController>(w.mainPanel);
    dialog->BtnOff = w.btnOff;
    dialog->BtnClose = ingame::AddCloseButton(w.mainPanel);
    ui::Node* tabs = dialog_ui::AddNode(w.mainPanel, "Tabs", {760, 110}, {0, 520});
    auto* group = tabs->AddBehaviour<ui::ToggleGroup>();
    dialog->ToggleClassic = AddRulesTab(tabs, group, "ToggleClassic", "Classic", -185);
    dialog->ToggleOneGoti = AddRulesTab(tabs, group, "ToggleOneGoti", "1 Goti", 185);
    // Sets the starting tab before any listener exists, in line with the classic text shown first.
    dialog->ToggleClassic->SetIsOnWithoutNotify(true);
    ui::Image* page = dialog_ui::AddImage(w.mainPanel, "ContentPanel", ingame::InGamePictures::PanelDark, {840, 1100},
                                          {0, -110});
    page->SetRaycastTarget(false);
    dialog->TxtContent = dialog_ui::AddText(page->GetNode(), "TxtContent", "", 36, {780, 1040});
    dialog->TxtContent->SetAlignment(ui::TextAnchor::UpperLeft);
    dialog->TxtContent->SetBestFit(true, 20, 36);
    // Best fit shrinks the text to 20 at the least; text still too long for the page is cut off at
    // its edge.
    dialog->TxtContent->SetTruncate(true);
    return dialog;
}

GameRuleDialogController::GameRuleDialogController(ui::Node* mainPanel) : DialogBase(mainPanel) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

std::string GameRuleDialogController::ShippedRules(const std::string& mode) {
    std::ifstream in(RulesFolder / (mode + ".txt"));
    // A missing file and an empty one look the same to the caller: an empty string.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void GameRuleDialogController::ShowRules() {
    // Opens at once, so the player has something to read while the request is under way or if it
    // is never sent.
    InitDialog(ShippedRules("classic"), ShippedRules("onegoti"));
#ifdef LUDO_RULES_FROM_SERVER
    ServerManager* server = ServerManager::Instance();
    RpcController* rpc = RpcController::Instance();
    if (!server || !rpc || server->IsOfflineMode() || server->GetConnectionState() != ConnectionState::Connected)
        return;
    // The reply may arrive after the dialog is destroyed; the Ref then yields null and the rules
    // are dropped.
    const ui::Ref<GameRuleDialogController> self(this);
    rpc->GetGameRules([self](const std::vector<GameRulesModel>& rules) {
        GameRuleDialogController* dialog = self.Get();
        if (!dialog) return;
        for (const GameRulesModel& r : rules) {
            // An empty text from the server leaves the shipped one in place.
            if (ExtensionsLibrary::Extensions::IsNullOrEmpty(r.GameRules)) continue;
            // The mode is accepted as a name or as a number. If two entries name the same mode,
            // the later one wins.
            if (r.GameMode == "CLASSIC" || r.GameMode == "0") dialog->classicRules = r.GameRules;
            if (r.GameMode == "QUICK" || r.GameMode == "1") dialog->onegotiRules = r.GameRules;
        }
        // Refreshes the open page at once; the other text waits in its member until its tab is
        // switched on.
        if (dialog->TxtContent)
            dialog->TxtContent->SetText(dialog->ToggleOneGoti && dialog->ToggleOneGoti->IsOn() ? dialog->onegotiRules
                                                                                               : dialog->classicRules);
    });
#endif
}

void GameRuleDialogController::InitDialog(std::string classic, std::string onegoti) {
    classicRules = std::move(classic);
    onegotiRules = std::move(onegoti);
    // Set without notifying, so opening neither plays the click nor runs the tab listeners. Both
    // toggles are set because neither reports to its partner here.
    if (ToggleClassic) ToggleClassic->SetIsOnWithoutNotify(true);
    if (ToggleOneGoti) ToggleOneGoti->SetIsOnWithoutNotify(false);
    if (TxtContent) TxtContent->SetText(classicRules);
    // Last, so the texts and tabs are ready when the base class opens the dialog.
    DialogBase::InitDialog();
}

void GameRuleDialogController::BindButtons() {
    const std::pair<ui::Toggle*, std::string GameRuleDialogController::*> tabs[] = {
        {ToggleClassic, &GameRuleDialogController::classicRules},
        {ToggleOneGoti, &GameRuleDialogController::onegotiRules}};
    for (auto [toggle, rules] : tabs) {
        if (!toggle) continue;
        // Captures which member to show, not its text; a copy would go on showing the shipped
        // rules after the server's arrive.
        const ListenerId id = toggle->onValueChanged.AddListener([this, rules](bool on) {
            if (!on) return;  // the partner's report; the one switched on shows its text
            AudioManager::PlayClickSound();
            if (TxtContent) TxtContent->SetText(this->*rules);
        });
        // The id is needed to remove the listener; the Ref notices a toggle destroyed before that.
        toggleListeners_.emplace_back(ui::Ref<ui::Toggle>(toggle), id);
    }
    Bind(BtnClose, [this] { HideDialog(); });
    Bind(BtnOff, [this] { HideDialog(); });
}

void GameRuleDialogController::OnDisable() {
    DialogBase::OnDisable();
    for (auto& [toggle, id] : toggleListeners_)
        if (ui::Toggle* t = toggle.Get()) t->onValueChanged.RemoveListener(id);
    // Emptied so that the next binding starts afresh and no id is removed twice.
    toggleListeners_.clear();
}

}  // namespace ludo
