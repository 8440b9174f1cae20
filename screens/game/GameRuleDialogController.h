#pragma once
// GameRuleDialogController: the rules of the two game modes. InitDialog(classicRules,
// onegotiRules) slides it in from the left showing the classic rules; switching ToggleClassic
// on shows the classic rules, switching ToggleOneGoti on shows the one-token ("1 Goti") rules
// (the two are partners: one is always on). BtnClose and the shade BtnOff play the click sound
// and slide it out. The settings screen opens it with the rules it fetched.
//
// ShowRules (the match menu's rules entry) opens it with the rules that ship with the app, so it
// works without a network, and when the server is connected asks it for its rules ("gamerules"),
// whose texts replace the shipped ones as they arrive. Main thread only.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/DialogBase.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class GameRuleDialogController final : public DialogBase {
public:
    ui::Toggle* ToggleClassic = nullptr;
    ui::Toggle* ToggleOneGoti = nullptr;
    ui::Text* TxtContent = nullptr;
    ui::Button* BtnClose = nullptr;
    ui::Button* BtnOff = nullptr;
    std::string classicRules;
    std::string onegotiRules;

    // The dialog as a hidden child "GameRuleDialog" of `parent`.
    static GameRuleDialogController* Build(ui::Node* parent);
    explicit GameRuleDialogController(ui::Node* mainPanel);

    void InitDialog(std::string classic, std::string onegoti);
    void ShowRules();

    // The folder of the shipped rules texts (classic.txt, onegoti.txt); set at start-up.
    static inline std::filesystem::path RulesFolder;
    // The shipped text of a mode's rules ("classic" or "onegoti"); empty when it cannot be read.
    static std::string ShippedRules(const std::string& mode);

protected:
    void BindButtons() override;
    void OnDisable() override;

private:
    std::vector<std::pair<ui::Ref<ui::Toggle>, ListenerId>> toggleListeners_;
};

}  // namespace ludo
