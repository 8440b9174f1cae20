#pragma once
// HomePanel: one quadrant of the board. Board part: its colour, the four yard spots and the
// 57-square path its seat's pawns travel. Presentation: the name label, the blinking background
// on its seat's turn, the winner panel with rank badge and crown, the exit mark and the chat
// bubble. Quadrant k of the match belongs to the seat whose HomePosition is k. Main thread only.
#include <array>
#include <string>
#include <vector>

#include "core/rules/BoardAsset.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class Cell;

class HomePanel : public ui::Behaviour {
public:
    // --- board data ---
    int id = -1;
    int homeColor = 0;  // PinColor value
    std::array<ui::Node*, 4> pawnPositions{};
    std::vector<Cell*> Path;

    // --- presentation parts (any may be missing) ---
    ui::Node* NameLabel = nullptr;     // rotates as a whole
    ui::Image* NameFrame = nullptr;
    ui::Text* TxtName = nullptr;
    ui::Image* ImgBlink = nullptr;
    ui::Node* WinnerPanel = nullptr;
    ui::Image* ImgRank = nullptr;
    ui::Node* Crown = nullptr;
    ui::Node* ExitMark = nullptr;
    ui::Node* ChatParent = nullptr;
    ui::Node* WinEffect = nullptr;
    float counterRotation = 0;  // keeps the label upright on the turned board

    int Id() const { return id; }
    int HomeColor() const { return homeColor; }
    // Stores the colour and tints the first picture of each yard spot with it.
    void SetColor(int color);
    // Yard spot of pawn `PawnIndex`; null when the quadrant has none.
    ui::Node* GetPawnPosition(int PawnIndex) const;
    // Where yard spot `PawnIndex` lies in the pawn layer (design units).
    ui::Vec2 YardSpotPosition(int PawnIndex) const;
    void SetYardSpotPositions(const std::array<rules::BoardPoint, 4>& spots);
    const std::vector<Cell*>& GetPath() const { return Path; }
    // Empties every square of the path.
    void ResetPath();

    // --- presentation ---
    void SetName(const std::string& text);
    const std::string& Name() const { return name_; }
    void SetNameRotation(float angle);
    void SetBlink(bool IsEnable);
    bool IsBlinking() const { return blinking_; }
    void SetAsExitPlayer();
    void Reset();
    void ResetWinPanel();
    void SetRank(int rank);
    void SetChatMessage(const std::string& text);

private:
    std::array<ui::Vec2, 4> spots_{};
    std::string name_;
    bool blinking_ = false;
};

}  // namespace ludo
