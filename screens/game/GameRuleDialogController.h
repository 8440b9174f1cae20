#pragma once
// GameRuleDialogController: the rules of the two game modes. InitDialog(classicRules,
// onegotiRules) slides it in from the left showing the classic rules; switching ToggleClassic
// on shows the classic rules, switching ToggleOneGoti on shows the one-token ("1 Goti") rules
// (the two are partners: one is always on). BtnClose and the shade BtnOff play the click sound
// and slide it out. The settings screen opens it with the rules it fetched. Main thread only.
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

protected:
    void BindButtons() override;
    void OnDisable() override;

private:
    std::vector<std::pair<ui::Ref<ui::Toggle>, ListenerId>> toggleListeners_;
};

}  // namespace ludo
