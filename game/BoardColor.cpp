/*
 * Maps colour numbers to paints and pawn pictures, builds dice picture paths, and supplies the
 * GameShell defaults. Both colour lookups accept any int and fall back instead of failing.
 */
#include "game/BoardColor.h"

#include <array>

#include "game/GameShell.h"
#include "platform/ui/Graphic.h"

namespace ludo {

ui::Color BoardColor::Of(int pinColor) {
    // Built once, on the first call. The order of hex fixes the numbering, so it must match
    // PawnSprites::Of: 2 is yellow in both.
    static const std::array<ui::Color, 4> paints = [] {
        std::array<ui::Color, 4> out{};
        const std::string_view hex[4] = {RED, GREEN, YELLOW, BLUE};
        for (size_t i = 0; i < 4; ++i) {
            auto color = ui::Color::FromHex(hex[i]);
            out[i] = color ? *color : ui::Color::White();
        }
        return out;
    }();
    // Checked before the cast, which would turn -1 into a huge index.
    if (pinColor < 0 || pinColor > 3) return ui::Color::White();
    return paints[static_cast<size_t>(pinColor)];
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

// An address containing \"://\" leaves the image unchanged.
void GameShell::LoadPicture(ui::Image& image, const std::string& url) {
    // Addresses need the picture cache of the app; built-in paths are shown as they are.
    if (url.find("://") == std::string::npos) image.SetSprite(url);
}

GameShell& NullGameShell() {
    static GameShell shell;
    return shell;
}

}  // namespace ludo
