#pragma once
// Colours, picture names and display units of the board. BoardColor is the paint of each
// PinColor; the PAWN_* names are the pawn pictures. Board data is in display units (a square is
// 0.43 wide, origin at the board centre, y up); the node tree is in canvas design units, where
// the board picture is 1080 wide, so one display unit is 72 / 0.43 design units.
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace ludo {

struct BoardColor {
    static constexpr std::string_view RED = "#BC1419";
    static constexpr std::string_view GREEN = "#039543";
    static constexpr std::string_view YELLOW = "#F4D000";
    static constexpr std::string_view BLUE = "#0F95E4";
    // Paint of a colour 0-3; white for anything else.
    static ui::Color Of(int pinColor);
};

struct PawnSprites {
    static constexpr std::string_view PAWN_RED = "GamePlay/pawn_red";
    static constexpr std::string_view PAWN_GREEN = "GamePlay/pawn_green";
    static constexpr std::string_view PAWN_YELLOW = "GamePlay/pawn_yellow";
    static constexpr std::string_view PAWN_BLUE = "GamePlay/pawn_blue";
    // Pawn picture of a colour 0-3; empty (no picture) for anything else.
    static std::string_view Of(int pinColor);
};

// Picture paths of the game screen (resource paths under assets/pictures, without extension).
struct GamePictures {
    static constexpr std::string_view Board = "GamePlay/board";
    static constexpr std::string_view Background = "UI/Backgrounds/game_bg";
    static constexpr std::string_view HandLeft = "GamePlay/hand_icon_left";
    static constexpr std::string_view HandRight = "GamePlay/hand_icon_right";
    static constexpr std::string_view RankPrefix = "GamePlay/Rank/";
    static constexpr std::string_view Crown = "GamePlay/crown";
    static constexpr std::string_view WinnerPanel = "GamePlay/winner_panel";
    static constexpr std::string_view ExitMark = "GamePlay/exit_mark";
    static constexpr std::string_view QuadrantBlink = "GamePlay/quadrant_blink";
    static constexpr std::string_view YardSpot = "GamePlay/yard_spot";
    static constexpr std::string_view SplashDot = "GamePlay/splash_dot";
    static constexpr std::string_view CaptureBurst = "GamePlay/capture_burst";
    static constexpr std::string_view ActiveRing = "GamePlay/armed_ring";
    static constexpr std::string_view TimerRing = "GamePlay/timer_ring";
    static constexpr std::string_view TimerTrack = "GamePlay/timer_ring_track";
    static constexpr std::string_view SkipOff = "GamePlay/skip_mark_off";
    static constexpr std::string_view SkipOn = "GamePlay/skip_mark_on";
    static constexpr std::string_view LocalTurnGlow = "GamePlay/local_turn_glow";
    static constexpr std::string_view ProfileFrame = "GamePlay/profile_frame";
    static constexpr std::string_view ProfileScoreFrame = "GamePlay/profile_score_frame";
    static constexpr std::string_view ProfileBlocked = "GamePlay/profile_blocked";
    static constexpr std::string_view EmptySeat = "GamePlay/empty_seat";
    static constexpr std::string_view ReadyMark = "GamePlay/ready_mark";
    static constexpr std::string_view BtnReady = "GamePlay/btn_ready";
    static constexpr std::string_view BtnCancel = "GamePlay/btn_cancel";
    static constexpr std::string_view DicePanel = "GamePlay/dice_panel";
    static constexpr std::string_view DiceNumberPanel = "GamePlay/dice_number_panel";
    static constexpr std::string_view YourTurn = "GamePlay/your_turn";
    static constexpr std::string_view ChatLeft = "GamePlay/chat_bubble_left";
    static constexpr std::string_view ChatRight = "GamePlay/chat_bubble_right";
    static constexpr std::string_view WinBoxSparkle = "GamePlay/winbox_sparkle";
    static constexpr std::string_view UserProfile = "user-profile";
    static constexpr std::string_view BtnMenu = "UI/Buttons/btn_menu";
    static constexpr std::string_view BtnChat = "UI/Buttons/btn_chat";
    static constexpr std::string_view BtnRemovePlayer = "UI/Buttons/btn_remove_player";
    static constexpr std::string_view BtnClose = "UI/Buttons/btn_close";
    static constexpr std::string_view ToastBackground = "UI/Dialog/toast_bg";
    static constexpr std::string_view DialogFrame = "UI/Dialog/dialog_frame";
    static constexpr std::string_view LoaderSpinner = "UI/Dialog/loader_spinner";
    // Dice faces ("GamePlay/Dice/dice_0".."_6", 0 = blank) and rolling frames.
    static std::string DiceFace(int value);
    static std::string DiceRolling(int frame);
    static constexpr int DiceRollingFrames = 8;
    static std::string Rank(int rank) { return std::string(RankPrefix) + std::to_string(rank); }
};

struct BoardUnits {
    static constexpr float CellSize = 0.43f;
    static constexpr float DesignCellSize = 72.0f;
    static constexpr float DesignPerUnit = DesignCellSize / CellSize;
    static ui::Vec2 ToDesign(double x, double y) {
        return {static_cast<float>(x) * DesignPerUnit, static_cast<float>(y) * DesignPerUnit};
    }
};

}  // namespace ludo
