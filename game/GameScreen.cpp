/*
 * Builds the node tree of the match screen in code and hands its parts to the controller that runs
 * the match. The order of the build follows the links: squares come first because the home panels
 * turn path ids into square pointers, pawns come before seats because each seat takes its four
 * pawns and becomes their owner, and the controller is filled last, when everything it points to
 * exists. Parts that appear only at certain moments are built now and left inactive or
 * transparent, so the match code only has to show them.
 */
#include "game/GameScreen.h"

#include <algorithm>

#include "game/ActionTimeController.h"
#include "game/BoardColor.h"
#include "game/Cell.h"
#include "game/DiceController.h"
#include "game/GameShell.h"
#include "game/HomePanel.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "game/Pawn.h"
#include "game/PlayerHudDialogController.h"
#include "game/SeatWidgets.h"
#include "net/LEventController.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Tree.h"

namespace ludo {

namespace {

using ui::Node;
using ui::Vec2;

// The other helpers build on this one. The position is relative to the parent, so moving or
// scaling a parent carries its whole subtree along.
Node* AddNode(Node* parent, std::string name, Vec2 size, Vec2 position = {}) {
    Node* n = parent->CreateChild(std::move(name));
    n->SetSize(size);
    n->SetAnchoredPosition(position);
    return n;
}

// Raycasts are off unless asked for, so a decorative picture does not catch a tap meant for
// something beneath it. Pass true for a picture that has to receive taps.
ui::Image* AddImage(Node* parent, std::string name, std::string_view sprite, Vec2 size, Vec2 position = {},
                    bool raycast = false) {
    Node* n = AddNode(parent, std::move(name), size, position);
    auto* img = n->AddBehaviour<ui::Image>(std::string(sprite));
    img->SetRaycastTarget(raycast);
    return img;
}

// Text is not a raycast target, so a caption lying over a button leaves the tap to the button.
ui::Text* AddText(Node* parent, std::string name, Vec2 size, Vec2 position, int fontSize, std::string content = "") {
    Node* n = AddNode(parent, std::move(name), size, position);
    auto* t = n->AddBehaviour<ui::Text>(std::move(content));
    t->SetFontSize(fontSize);
    t->SetRaycastTarget(false);
    return t;
}

// The picture is made a raycast target because it is the surface the button is tapped on. The
// Button shares the picture's node, so GetNode() on the result reaches both.
ui::Button* AddButton(Node* parent, std::string name, std::string_view sprite, Vec2 size, Vec2 position) {
    ui::Image* img = AddImage(parent, std::move(name), sprite, size, position, true);
    return img->GetNode()->AddBehaviour<ui::Button>();
}

// Asset positions are in display units while nodes are placed in design units; asset points pass
// through here before they place a node.
Vec2 BoardToDesign(const rules::BoardPoint& p) { return BoardUnits::ToDesign(p.x, p.y); }

// Scales the board and the seats around it (GameSpace) so that the board fills the canvas's width
// less a small margin, with the seat bands above and below it, at every window shape: a window
// too wide for that is fitted by its height instead. The top bar (menu, mode) stays above.
class GameSpaceFit final : public ui::Behaviour {
public:
    // The board (1080) with the seat bands (profile, dice, marks) above and below it.
    static constexpr Vec2 kContent{1080, 1680};
    // Height kept free above the fitted content, in canvas units.
    static constexpr float kTopBar = 150;
    static constexpr float kMargin = 0.015f;  // of the width, each side

protected:
    // The event reports only later size changes, so the present size is fitted here as well.
    void OnEnable() override {
        if (ui::Tree* tree = GetTree()) listener_ = tree->onCanvasSizeChanged.AddListener([this] { Fit(); });
        Fit();
    }
    // The listener captures this, so it must leave the tree's event whenever the behaviour is
    // disabled; OnEnable adds a new one.
    void OnDisable() override {
        if (ui::Tree* tree = GetTree()) tree->onCanvasSizeChanged.RemoveListener(listener_);
        listener_ = 0;
    }

private:
    // Uses the smaller of the two scales, so the content fits both ways. A 1080 x 1920 canvas
    // gives 0.97 by width and about 1.05 by height, so 0.97 is used; a 1920 x 1080 canvas gives
    // about 1.72 and 0.55, so the height decides.
    void Fit() {
        ui::Tree* tree = GetTree();
        if (!tree) return;
        const Vec2 canvas = tree->CanvasSize();
        const float byWidth = canvas.x * (1 - 2 * kMargin) / kContent.x;
        const float byHeight = (canvas.y - kTopBar) / kContent.y;
        // A canvas lower than the top bar makes byHeight negative; the floor of 0.1 keeps the
        // scale positive, so the board is neither flipped nor reduced to nothing.
        const float scale = std::max(0.1f, std::min(byWidth, byHeight));
        GetNode()->SetLocalScale(scale);
        // The free area lies below the top bar, so its middle is half a bar, 75 units, under the
        // middle of the canvas.
        GetNode()->SetAnchoredPosition(0, -kTopBar / 2);
    }
    ListenerId listener_ = 0;
};

// Makes one node for each square of the asset and fills the table that BuildHomePanel uses to turn
// ids into squares. If two squares had the same id, the later one would hold the table entry.
void BuildCells(Node* boardNode, const rules::BoardAsset& board, std::vector<Cell*>& cellsById) {
    Node* layer = AddNode(boardNode, "Cells", {1080, 1080});
    // The table is cleared to null at full size first, so an id that has no square reads as null.
    cellsById.assign(rules::kCellIdLimit, nullptr);
    for (const rules::CellData& data : board.cells) {
        Node* n = AddNode(layer, "Cell_" + std::to_string(data.id), {72, 72}, BoardToDesign(data.position));
        auto* cell = n->AddBehaviour<Cell>();
        cell->SetData(data);
        ui::Image* dot = AddImage(n, "splashDot", GamePictures::SplashDot, {72, 72});
        dot->GetNode()->SetActive(false);
        cell->splashDot = dot;
        // The burst is larger than its 72-unit square and reaches 12 units past each side.
        ui::Image* burst = AddImage(n, "captureBurst", GamePictures::CaptureBurst, {96, 96});
        burst->GetNode()->SetActive(false);
        cell->captureBurst = burst;
        // The id is the index into the table, so one outside the range is left out; its square is
        // still built and shown.
        if (data.id >= 0 && data.id < rules::kCellIdLimit) cellsById[static_cast<size_t>(data.id)] = cell;
    }
}

// The panel's node is centred on the yard, and its children are placed relative to that centre.
// cellsById must already be filled, since the path is resolved here and not looked up again later.
HomePanel* BuildHomePanel(Node* boardNode, const rules::HomePanelData& data, const std::vector<Cell*>& cellsById) {
    const Vec2 yard = BoardToDesign(data.yard);
    Node* n = AddNode(boardNode, "HomePanel_" + std::to_string(data.id), {432, 432}, yard);
    auto* panel = n->AddBehaviour<HomePanel>();
    panel->id = data.id;
    // The colour starts equal to the panel's id; the two are separate fields, so the colour can
    // change while the id stays.
    panel->homeColor = data.id;
    panel->ImgBlink = AddImage(n, "ImgBlink", GamePictures::QuadrantBlink, {432, 432});
    // The blink picture stays active and is hidden by alpha alone, so showing it needs a change of
    // alpha and not of the node's active state.
    panel->ImgBlink->SetAlpha(0);
    Node* spots = AddNode(n, "PawnPositions", {432, 432});
    for (size_t i = 0; i < data.pawnPositions.size(); ++i) {
        // The asset gives the spots in board coordinates, so the yard's centre is taken off: a
        // spot at (300, -200) in a yard at (270, -270) becomes (30, 70) inside the panel.
        Node* spot = AddNode(spots, "PawnPosition_" + std::to_string(i), {80, 80}, BoardToDesign(data.pawnPositions[i]) - yard);
        AddImage(spot, "Spot", GamePictures::YardSpot, {80, 80});
        panel->pawnPositions[i] = spot;
    }
    // These are the asset's own points in display units, without the conversion and the yard
    // offset used for the spot nodes.
    panel->SetYardSpotPositions(data.pawnPositions);
    panel->Path.reserve(data.Path.size());
    // An id out of range adds a null instead of being skipped, so an index into Path means the
    // same step as in the asset. Code that walks the path has to check for null.
    for (int id : data.Path)
        panel->Path.push_back(id >= 0 && id < rules::kCellIdLimit ? cellsById[static_cast<size_t>(id)] : nullptr);
    panel->WinnerPanel = AddImage(n, "WinnerPanel", GamePictures::WinnerPanel, {240, 240})->GetNode();
    panel->ImgRank = AddImage(n, "ImgRank", GamePictures::Rank(1), {96, 112});
    panel->Crown = AddImage(n, "Crown", GamePictures::Crown, {128, 96}, {0, 96})->GetNode();
    panel->ExitMark = AddImage(n, "ExitMark", GamePictures::ExitMark, {140, 140})->GetNode();
    // The name sits on the yard's lower rim, clear of the pawns at home; the label turns about the
    // yard's centre, so the rim it sits on is the lower one as seen on the turned board.
    panel->NameLabel = AddNode(n, "NameLabel", {300, 80}, {0, 0});
    panel->NameFrame = AddImage(panel->NameLabel, "NameFrame", GamePictures::ToastBackground, {300, 58}, {0, -184});
    panel->TxtName = AddText(panel->NameLabel, "TxtName", {290, 56}, {0, -184}, 30);
    panel->ChatParent = AddNode(n, "ChatParent", {360, 120}, {0, 120});
    panel->WinEffect = AddImage(n, "WinEffect", GamePictures::WinBoxSparkle, {48, 48})->GetNode();
    for (Node* hidden : {panel->WinnerPanel, panel->ImgRank->GetNode(), panel->Crown, panel->ExitMark, panel->WinEffect})
        hidden->SetActive(false);
    panel->NameFrame->GetNode()->SetActive(false);
    return panel;
}

// The seat number picks the picture and the node's name. The pawn has no owner yet, as its seat
// does not exist; BuildSeat sets it. It starts inactive.
Pawn* BuildPawn(Node* layer, int seat, int id) {
    Node* n = AddNode(layer, "Pawn_" + std::to_string(seat) + "_" + std::to_string(id), {72, 96});
    n->SetPivot({0.5f, 12.0f / 96.0f});  // the picture's base stands on the square's centre
    auto* pawn = n->AddBehaviour<Pawn>();
    pawn->id = id;
    // The node's middle is 36 units above its pivot (48 - 12), so an offset of -36 centres the
    // ring on the point where the pawn stands.
    ui::Image* ring = AddImage(n, "ImgActiveRing", GamePictures::ActiveRing, {112, 112}, {0, -36});
    ring->GetNode()->AddBehaviour<PawnRingSpinner>();
    ring->GetNode()->SetActive(false);
    pawn->ImgActiveRing = ring->GetNode();
    // The icon is the pawn's raycast target, while the Button added below sits on the parent node;
    // turning raycasts off here would leave the pawn without a surface to tap.
    pawn->ImgPawnIcon = AddImage(n, "ImgPawnIcon", PawnSprites::Of(seat), {72, 96}, {}, true);
    pawn->txtPosition = AddText(n, "txtPosition", {72, 40}, {0, 10}, 26, "-1");
    pawn->txtPosition->GetNode()->SetActive(false);
    n->AddBehaviour<ui::Button>();
    n->SetActive(false);
    return pawn;
}

// Builds everything that belongs to one seat: profile, empty-seat panel, dice, skip marks, hand
// and ready mark. The four pawns must exist already, since their Owner is set at the end without a
// null check.
LPlayerController* BuildSeat(Node* seats, int index, const std::array<Pawn*, 4>& pawns) {
    Node* n = AddNode(seats, "Player_" + std::to_string(index), {0, 0});
    auto* seat = n->AddBehaviour<LPlayerController>();
    seat->Pawns = pawns;

    Node* profile = AddNode(n, "ProfilePanel", {220, 200});
    seat->ProfilePanel = profile;
    seat->LocalTurnPanel = AddImage(profile, "LocalTurnPanel", GamePictures::LocalTurnGlow, {210, 210}, {0, 30});
    seat->LocalTurnPanel->SetAlpha(0);
    ui::Image* ring = AddImage(profile, "ActionTimeLayer", GamePictures::TimerRing, {132, 132}, {0, 30});
    // A radial fill lets the ring be drawn as a part of a circle, which a countdown needs.
    ring->SetFillMethod(ui::FillMethod::Radial360);
    // The timer shares the ring's node and is given the picture directly, so hiding that node
    // hides the ring together with its timer.
    seat->ActionTimeLayer = ring->GetNode()->AddBehaviour<ActionTimeController>();
    seat->ActionTimeLayer->ring = ring;
    ring->GetNode()->SetActive(false);
    seat->ImgProfilePic = AddImage(profile, "ImgProfilePic", GamePictures::UserProfile, {96, 96}, {0, 30}, true);
    seat->BtnProfile = seat->ImgProfilePic->GetNode()->AddBehaviour<ui::Button>();
    seat->ImgProfileFrame = AddImage(profile, "ImgProfileFrame", GamePictures::ProfileFrame, {120, 120}, {0, 30});
    seat->ImgProfilePicBlocked = AddImage(profile, "ImgProfilePicBlocked", GamePictures::ProfileBlocked, {100, 100}, {0, 30})->GetNode();
    seat->ImgProfilePicBlocked->SetActive(false);
    seat->ImgProfileScoreFrame = AddImage(profile, "ImgProfileScoreFrame", GamePictures::ProfileScoreFrame, {220, 76}, {0, -62});
    seat->txtName = AddText(profile, "txtName", {200, 36}, {0, -46}, 28);
    seat->txtChips = AddText(profile, "txtChips", {200, 30}, {0, -80}, 24);
    seat->TxtPosition = AddText(profile, "TxtPosition", {40, 30}, {-90, 80}, 22);
    seat->TxtPosition->GetNode()->SetActive(false);
    seat->SittingOutTag = AddText(profile, "SittingOutTag", {200, 30}, {0, 96}, 22, "Sitting Out")->GetNode();
    seat->SittingOutTag->SetActive(false);
    seat->EmojiPanel = AddNode(profile, "EmojiPanel", {128, 128}, {0, 30});
    seat->chatPanelLeft = AddNode(profile, "chatPanelLeft", {360, 120}, {-160, 150});
    seat->chatPanelRight = AddNode(profile, "chatPanelRight", {360, 120}, {160, 150});

    seat->TakeSeatPanel = AddNode(n, "TakeSeatPanel", {200, 200});
    seat->EmptyIcon = AddImage(seat->TakeSeatPanel, "EmptyIcon", GamePictures::EmptySeat, {100, 100})->GetNode();
    seat->BtnTakeSeat = AddButton(seat->TakeSeatPanel, "BtnTakeSeat", GamePictures::EmptySeat, {100, 100}, {});
    seat->TakeSeatPanel->SetActive(false);

    seat->DicePanel = AddImage(n, "DicePanel", GamePictures::DicePanel, {140, 140})->GetNode();
    seat->DicePanel->AddBehaviour<ui::CanvasGroup>();
    // The picture and the Button go on the node before DiceController, because its Awake looks for
    // both there and attaches the press to the button it finds.
    ui::Image* diceImage = AddImage(seat->DicePanel, "Dice", GamePictures::DiceFace(0), {100, 100}, {}, true);
    diceImage->GetNode()->AddBehaviour<ui::Button>();
    seat->diceController = diceImage->GetNode()->AddBehaviour<DiceController>();
    seat->diceController->image = diceImage;
    // Seven faces, 0 to 6, are added in order because DiceController uses the value as the index;
    // the blank face has to come first.
    for (int v = 0; v <= 6; ++v) seat->diceController->normalSprites.push_back(GamePictures::DiceFace(v));
    for (int f = 0; f < GamePictures::DiceRollingFrames; ++f)
        seat->diceController->rollingSprites.push_back(GamePictures::DiceRolling(f));

    seat->DiceNumberPanel = AddImage(n, "DiceNumberPanel", GamePictures::DiceNumberPanel, {200, 60})->GetNode();
    seat->TxtDiceNumbers = AddText(seat->DiceNumberPanel, "TxtDiceNumbers", {190, 56}, {}, 28);

    seat->SkipTurnPanel = AddNode(n, "SkipTurnPanel", {200, 40});
    // The marks stand in a row 40 units apart, starting at -80: mark 0 is at -80, mark 2 at 0.
    // They are stored in the same order, so the index in SkipTurnToggles is the mark's place from
    // the left.
    for (int k = 0; k < LPlayerBaseController::kMaxSkipMarks; ++k) {
        ui::Image* mark = AddImage(seat->SkipTurnPanel, "SkipTurnToggle_" + std::to_string(k), GamePictures::SkipOff,
                                   {32, 32}, {-80.0f + 40.0f * static_cast<float>(k), 0});
        mark->GetNode()->SetActive(false);
        seat->SkipTurnToggles.push_back(mark);
    }

    ui::Image* hand = AddImage(n, "HandIcon", GamePictures::HandRight, {120, 90});
    seat->handIcon = hand->GetNode()->AddBehaviour<HandIcon>();
    seat->handIcon->image = hand;
    hand->GetNode()->SetActive(false);

    seat->ReadyPanel = AddImage(n, "ReadyPanel", GamePictures::ReadyMark, {64, 64})->GetNode();
    seat->ReadyPanel->SetActive(false);
    // This closes the link in both directions: the seat lists its pawns and each pawn points back
    // to its seat.
    for (Pawn* pawn : pawns) pawn->Owner = seat;
    return seat;
}

// The dialog's frame is a raycast target, so a tap between its controls lands on the dialog and
// not on what is behind it. The dialog and its BtnOff are siblings under the parent, both
// inactive, so opening the dialog means activating the two of them.
PlayerHudDialogController* BuildHudDialog(Node* parent) {
    Node* n = AddImage(parent, "PlayerHudDialog", GamePictures::DialogFrame, {900, 1000}, {}, true)->GetNode();
    auto* dialog = n->AddBehaviour<PlayerHudDialogController>();
    dialog->ImgProfilePic = AddImage(n, "ImgProfilePic", GamePictures::UserProfile, {160, 160}, {0, 340});
    dialog->txtName = AddText(n, "txtName", {800, 50}, {0, 220}, 36);
    dialog->txtCoin = AddText(n, "txtCoin", {800, 44}, {0, 160}, 32);
    dialog->txtEmojiCost = AddText(n, "txtEmojiCost", {800, 40}, {0, -160}, 28);
    dialog->txtTotalEarningValue = AddText(n, "txtTotalEarningValue", {380, 40}, {200, 100}, 28);
    dialog->txtWinRateValue = AddText(n, "txtWinRateValue", {380, 40}, {200, 50}, 28);
    dialog->txt2PlayerWinValue = AddText(n, "txt2PlayerWinValue", {380, 40}, {200, 0}, 28);
    dialog->txt4PlayerWinValue = AddText(n, "txt4PlayerWinValue", {380, 40}, {200, -50}, 28);
    dialog->txtPrivateTableWin = AddText(n, "txtPrivateTableWin", {380, 40}, {200, -100}, 28);
    // Each entry becomes part of a sprite path and of a node name: "tea" gives Emoji/tea_emoji/00
    // and Emoji_tea. A change of spelling here changes the picture that is looked up.
    static constexpr const char* kEmoji[10] = {"like", "kiss", "angry", "claping", "cry",
                                               "music", "smile", "oops", "smoking", "tea"};
    // Two rows of five: i % 5 is the column and i / 5 the row, so i = 7 is column 2 of row 1, at
    // (0, -410). The index in emojiItems follows the order of kEmoji.
    for (int i = 0; i < 10; ++i) {
        const std::string sprite = std::string("Emoji/") + kEmoji[i] + "_emoji/00";
        dialog->emojiItems[static_cast<size_t>(i)] = AddButton(
            n, std::string("Emoji_") + kEmoji[i], sprite, {128, 128},
            {-320.0f + 160.0f * static_cast<float>(i % 5), -260.0f - 150.0f * static_cast<float>(i / 5)});
    }
    dialog->BtnClose = AddButton(n, "BtnClose", GamePictures::BtnClose, {112, 112}, {400, 450});
    dialog->BtnOff = AddButton(parent, "BtnOff", "", {1080, 1920}, {});
    // BtnOff belongs to the parent and not to the dialog, so stretching it covers the whole dialog
    // area around the frame.
    dialog->BtnOff->GetNode()->StretchToParent();
    dialog->BtnOff->GetNode()->SetActive(false);
    n->SetActive(false);
    return dialog;
}

}  // namespace

// The controller keeps the addresses of board and shell, and so do the seats and the profile
// dialog for the shell. Both objects therefore have to outlive the screen.
LGameController* BuildGameScreen(ui::Node& root, const rules::BoardAsset& board, GameShell& shell) {
    root.SetName("GameScreen");
    AddImage(&root, "Background", GamePictures::Background, {1080, 1920})->GetNode()->StretchToParent();
    // The board and the seats hang under this node and are scaled together by GameSpaceFit. What
    // is added to the root directly, such as the top bar and the dialogs, is not touched by that
    // scale.
    Node* space = AddNode(&root, "GameSpace", {1080, 1920});
    space->AddBehaviour<GameSpaceFit>();

    // A board asset that names no picture gets the standard one.
    ui::Image* boardImage = AddImage(space, "GameBoard", board.picture.empty() ? GamePictures::Board : board.picture,
                                     {1080, 1080});
    Node* boardNode = boardImage->GetNode();
    // The table serves only this build; afterwards the panels hold the square pointers in their
    // paths.
    std::vector<Cell*> cellsById;
    BuildCells(boardNode, board, cellsById);
    std::vector<HomePanel*> panels;
    for (const rules::HomePanelData& data : board.homePanels) panels.push_back(BuildHomePanel(boardNode, data, cellsById));
    // Pawns have one layer of their own instead of being children of squares, so a move needs no
    // change of parent. The layer has the size and centre of the squares' layer, so a square's
    // design position can be used for a pawn as it is.
    Node* pawnLayer = AddNode(boardNode, "Pawns", {1080, 1080});
    std::vector<Pawn*> pawns;
    std::vector<std::array<Pawn*, 4>> seatPawns(4);
    // The flat list is ordered by seat and then by id, so pawn 1 of seat 2 is at index 2 * 4 + 1 =
    // 9; seatPawns holds the same pawns grouped by seat.
    for (int s = 0; s < 4; ++s)
        for (int id = 0; id < 4; ++id) {
            Pawn* pawn = BuildPawn(pawnLayer, s, id);
            pawns.push_back(pawn);
            seatPawns[static_cast<size_t>(s)][static_cast<size_t>(id)] = pawn;
        }

    Node* seatsNode = AddNode(space, "Seats", {1080, 1920});
    std::vector<LPlayerController*> seats;
    for (int s = 0; s < 4; ++s) seats.push_back(BuildSeat(seatsNode, s, seatPawns[static_cast<size_t>(s)]));

    Node* top = AddNode(&root, "TopBar", {1080, 160});
    // Both anchors lie on the top edge, one at each corner, so the bar follows the window's width.
    // The offsets are measured from the anchors and therefore come after them; they make the bar
    // 160 units high.
    top->SetAnchors({0, 1}, {1, 1});
    top->SetPivot({0.5f, 1});
    top->SetOffsets({0, -160}, {0, 0});
    ui::Button* btnMenu = AddButton(top, "BtnMenu", GamePictures::BtnMenu, {112, 112}, {-460, -80});
    ui::Button* btnChat = AddButton(top, "BtnChat", GamePictures::BtnChat, {112, 112}, {460, -80});
    ui::Button* btnRemove = AddButton(top, "BtnRemovePlayer", GamePictures::BtnRemovePlayer, {112, 112}, {330, -80});
    ui::Text* txtMode = AddText(top, "TxtGameMode", {500, 40}, {0, -50}, 30);
    ui::Text* txtWin = AddText(top, "TxtWinAmt", {500, 40}, {0, -95}, 30);
    ui::Text* txtHand = AddText(top, "TxtHandId", {500, 30}, {0, -135}, 22);
    ui::Text* txtVersion = AddText(&root, "TxtAppVersion", {1000, 30}, {0, -930}, 22);

    ui::Image* yourTurn = AddImage(&root, "YourTurn", GamePictures::YourTurn, {420, 120}, {0, 640});
    auto* yourTurnItem = yourTurn->GetNode()->AddBehaviour<YourTurnItem>();
    yourTurn->GetNode()->SetActive(false);
    Node* message = AddNode(&root, "GameMessage", {1000, 110}, {0, -560});
    Node* startPanel = AddNode(&root, "GameStartPanel", {1080, 1920});
    startPanel->StretchToParent();
    startPanel->SetActive(false);
    Node* emojiParent = AddNode(&root, "EmojiParent", {1080, 1920});
    Node* emojiItem = AddImage(&root, "EmojiItem", "Emoji/like_emoji/00", {128, 128})->GetNode();
    emojiItem->SetActive(false);
    Node* evenOdd = AddNode(&root, "EvenOddPanel", {400, 120}, {0, -760});
    evenOdd->SetActive(false);
    Node* autoRoll = AddNode(&root, "ToggleAutoDiceRoll", {200, 80}, {380, -760});
    autoRoll->SetActive(false);
    ui::Image* ready = AddImage(&root, "BtnReady", GamePictures::BtnReady, {300, 100}, {0, -300}, true);
    ready->GetNode()->AddBehaviour<ui::Button>();
    // ButtonReady holds both pictures by name and changes the one image, so the two states share a
    // single node and caption.
    auto* readyButton = ready->GetNode()->AddBehaviour<ButtonReady>();
    readyButton->ImgReady = std::string(GamePictures::BtnReady);
    readyButton->ImgCancel = std::string(GamePictures::BtnCancel);
    readyButton->image = ready;
    readyButton->caption = AddText(ready->GetNode(), "TxtReady", {280, 90}, {}, 30);
    ready->GetNode()->SetActive(false);
    Node* searching = AddNode(&root, "SearchingPanel", {1080, 1920});
    searching->StretchToParent();
    searching->SetActive(false);
    // Dialogs and full-screen panels cover the whole window, whatever its shape: their shades
    // stretch to these.
    Node* dialogs = AddNode(&root, "Dialogs", {1080, 1920});
    dialogs->StretchToParent();
    // The dialog is built under Dialogs, which is already stretched, so its BtnOff covers the
    // whole window.
    PlayerHudDialogController* hud = BuildHudDialog(dialogs);
    hud->shell = &shell;
    Node* syncLoader = AddImage(&root, "SyncLoader", GamePictures::LoaderSpinner, {128, 128})->GetNode();
    syncLoader->SetActive(false);

    // The match's channel for game events and room broadcasts; the controller sets itself as its
    // handler while an online match is shown.
    root.AddBehaviour<LEventController>();
    // The controller comes after the whole tree, so the pointers assigned below are complete
    // before it is returned to the caller.
    auto* controller = root.AddBehaviour<LGameController>();
    controller->shell = &shell;
    controller->board = &board;
    controller->GameBoard = boardNode;
    controller->PawnLayer = pawnLayer;
    controller->Pawns = pawns;
    controller->Players = seats;
    // Both lists start in the asset's order as separate copies of the same pointers, so reordering
    // one leaves the other unchanged.
    controller->boardPanels = panels;
    controller->homePanels = panels;
    controller->PlayerPositions.assign(board.seatAnchors.begin(), board.seatAnchors.end());
    controller->BtnMenu = btnMenu;
    controller->BtnChat = btnChat;
    controller->BtnRemovePlayer = btnRemove;
    controller->TxtGameMode = txtMode;
    controller->TxtWinAmt = txtWin;
    controller->TxtHandId = txtHand;
    controller->TxtAppVersion = txtVersion;
    controller->YourTurn = yourTurnItem;
    controller->gameMessage = message;
    controller->GameStartPanel = startPanel;
    controller->EmojiParent = emojiParent;
    controller->emojiItem = emojiItem;
    controller->EvenOddPanel = evenOdd;
    controller->AutoDiceRollToggle = autoRoll;
    controller->ReadyButton = readyButton;
    controller->SearchingPanel = searching;
    controller->PlayerHudDialog = hud;
    controller->SyncLoader = syncLoader;
    // BuildSeat is not given the shell, so the seats receive it here.
    for (LPlayerController* seat : seats) seat->shell = &shell;
    return controller;
}

// A failed load passes its error on unchanged. On success the asset becomes shared and read-only;
// the caller must hold the pointer for as long as a screen built from it exists, because
// BuildGameScreen stores only a plain address.
Result<std::shared_ptr<const rules::BoardAsset>> LoadGameBoard(const std::string& assetsDir) {
    auto asset = rules::LoadBoardAsset(assetsDir + "/board/board.json");
    if (!asset) return Error{asset.error()};
    return std::shared_ptr<const rules::BoardAsset>(std::make_shared<rules::BoardAsset>(std::move(*asset)));
}

}  // namespace ludo
