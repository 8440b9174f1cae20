#include "game/BoardColor.h"

#include "game/GameShell.h"
#include "platform/ui/Graphic.h"

namespace ludo {

ui::Color BoardColor::Of(int pinColor) {
    std::string_view hex;
    switch (pinColor) {
        case 0: hex = RED; break;
        case 1: hex = GREEN; break;
        case 2: hex = YELLOW; break;
        case 3: hex = BLUE; break;
        default: return ui::Color::White();
    }
    auto color = ui::Color::FromHex(hex);
    return color ? *color : ui::Color::White();
}

std::string_view PawnSprites::Of(int pinColor) {
    switch (pinColor) {
        case 0: return PAWN_RED;
        case 1: return PAWN_GREEN;
        case 2: return PAWN_YELLOW;
        case 3: return PAWN_BLUE;
        default: return {};
    }
}

std::string GamePictures::DiceFace(int value) { return "GamePlay/Dice/dice_" + std::to_string(value); }
std::string GamePictures::DiceRolling(int frame) { return "GamePlay/Dice/rolling_" + std::to_string(frame); }

void GameShell::LoadPicture(ui::Image& image, const std::string& url) {
    // Addresses need the picture cache of the app; built-in paths are shown as they are.
    if (url.find("://") == std::string::npos) image.SetSprite(url);
}

GameShell& NullGameShell() {
    static GameShell shell;
    return shell;
}

}  // namespace ludo
