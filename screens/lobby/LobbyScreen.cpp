/*
 * Builds the lobby's whole node tree by hand and gathers pointers to the widgets the controller
 * works with in one Parts value. The background goes on the screen node itself and everything else
 * under a design frame inside it. Building runs from back to front: bars and cards first, then the
 * offline panel, then the dialogs that open over them. No button gets its action here;
 * LobbyController is added at the end with the filled Parts and does the routing, the texts and
 * the dock layout.
 */
#include "screens/lobby/LobbyScreen.h"

#include "screens/signin/ScreenWidgets.h"
#include "screens/lobby/LobbyController.h"
#include "screens/lobby/LobbyDialogs.h"
#include "screens/lobby/LocalSetupDialogs.h"
#include "screens/lobby/OnlineGameSettingsController.h"
#include "screens/lobby/PrivateGameSettingsController.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using ui::Node;
using ui::Vec2;

namespace {

constexpr ui::Color kLobbyBar{0.165f, 0.071f, 0.376f, 0.78f};  // night #2A1260

// A play card: the card picture as the button, its caption in the card's lower band.
ui::Button* AddLobbyCard(Node* parent, std::string name, std::string_view sprite, std::string caption, Vec2 size,
                    Vec2 position) {
    ui::Button* button = dui::AddButton(parent, std::move(name), sprite, "", size, position);
    // Ties the caption to the art at different card sizes. The band's middle, 265 of 320, lies 105
    // below the card's centre, so a 313 high card gives a scale of 0.978 and a caption at about
    // -103, while a 287 high one gives 0.897 and about -94.
    const float scale = size.y / 320;  // the art's band is y 230-300 of 320
    ui::Text* text = dui::AddText(button->GetNode(), "TxtCaption", std::move(caption), 44,
                                  {size.x - 60, 64 * scale}, {0, -105 * scale});
    text->SetBold(true);
    // Longer captions shrink from 44 down to 28 to stay inside the band.
    text->SetBestFit(true, 28, 44);
    return button;
}

// A round dock button with its caption under it.
ui::Button* AddLobbyDockButton(Node* dock, std::string name, std::string_view sprite, std::string caption) {
    // Every dock button starts at the same spot, x 0; LobbyController::ArrangeDock gives the shown
    // ones their places. The caption is a child of the button, so it moves and hides with it.
    ui::Button* button = sui::AddIconButton(dock, std::move(name), sprite, {0, 18}, 132);
    dui::AddText(button->GetNode(), "TxtCaption", std::move(caption), 30, {200, 44}, {0, -94}, sui::kSoftWhite);
    return button;
}

// A plain tinted strip with no sprite. It takes no raycasts, so only the buttons on it react to
// touches.
ui::Image* AddLobbyBar(Node* parent, std::string name, Vec2 size, Vec2 position) {
    ui::Image* bar = dui::AddImage(parent, std::move(name), "", size, position);
    bar->SetColor(kLobbyBar);
    bar->SetRaycastTarget(false);
    return bar;
}

}  // namespace

LobbyController* BuildLobbyScreen(Node& screen) {
    sui::AddBackground(&screen, "UI/Backgrounds/lobby_bg");
    Node& root = *sui::AddDesignFrame(&screen);
    // Value-initialised, so a part is null until its widget is built; every field is set by the
    // time the controller gets it.
    LobbyController::Parts p{};

    // --- profile bar, along the top edge ---
    Node* top = AddLobbyBar(&root, "TopBar", {0, 230}, {0, -115})->GetNode();
    // Stretched along the top edge: the width of 0 adds nothing to the parent's width, and -115 is
    // half the height of 230, which puts the bar's upper side on the edge.
    top->SetAnchors({0, 1}, {1, 1});
    p.btnProfile = dui::AddButton(top, "BtnProfile", "", "", {170, 170}, {-440, -10});
    // The button's own image is made clear and serves as the 170 x 170 touch target; the picture
    // and frame on it are children that take no raycasts.
    p.btnProfile->GetNode()->GetBehaviour<ui::Image>()->SetColor(ui::Color::Clear());
    // The same picture name as kUserPicturePlaceholder, so the lobby looks the same before and
    // while the user's picture loads.
    p.imgProfilePic = dui::AddImage(p.btnProfile->GetNode(), "ImgProfilePic", "user-profile", {132, 132});
    p.imgProfilePic->SetRaycastTarget(false);
    dui::AddImage(p.btnProfile->GetNode(), "ImgProfileFrame", "GamePlay/profile_frame", {170, 170})
        ->SetRaycastTarget(false);
    // The left side is at -115 - 210 = -325, in line with the coin bar below (-160 - 165) and 30
    // clear of the profile button. Moving or resizing one means adjusting the other.
    p.txtUsername = dui::AddText(top, "TxtUsername", "Guest", 46, {420, 64}, {-115, 32});
    p.txtUsername->SetAlignment(ui::TextAnchor::MiddleLeft);
    p.txtUsername->SetBold(true);
    p.txtUsername->SetWrap(false);
    Node* coins = dui::AddImage(top, "ImgCoinBar", "UI/coin_bar", {330, 84}, {-160, -48})->GetNode();
    coins->GetBehaviour<ui::Image>()->SetRaycastTarget(false);
    dui::AddImage(coins, "ImgCoin", "UI/coin", {66, 66}, {-128, 0})->SetRaycastTarget(false);
    p.txtCoins = dui::AddText(coins, "TxtCoins", "0", 40, {200, 64}, {-4, 0}, sui::kGold);
    p.txtCoins->SetBold(true);
    // Centred near the bar's right end (160 of 165), so it overhangs the bar. Being a child, it
    // can be hidden alone while the shop hook is empty.
    p.btnAddCoin = sui::AddIconButton(coins, "BtnAddCoin", "UI/Buttons/btn_add", {160, 0}, 76);
    p.btnNotice = sui::AddIconButton(top, "BtnNotice", "UI/Buttons/btn_notice", {290, -10});
    p.noticeNotificationCounter = dui::AddImage(p.btnNotice->GetNode(), "NoticeNotificationCounter", "UI/badge_dot",
                                                {46, 46}, {44, 44})->GetNode();
    p.noticeNotificationCounter->GetBehaviour<ui::Image>()->SetRaycastTarget(false);
    p.btnSettings = sui::AddIconButton(top, "BtnSettings", "UI/Buttons/btn_settings", {436, -10});

    dui::AddImage(&root, "ImgLogo", dui::kAppLogo, {560, 392}, {0, 520})->SetRaycastTarget(false);

    // --- play cards ---
    Node* cards = dui::AddNode(&root, "PlayCards", {1080, 760}, {0, -20});
    // Columns at -245 and 245 leave a gap of 20 between cards 470 wide. Rows at 190 and -190 leave
    // 67 between cards 313 high, from -33.5 to 33.5.
    const Vec2 card{470, 313};
    p.btnPlayOnlineGame = AddLobbyCard(cards, "BtnPlayOnlineGame", "UI/Lobby/card_online2", "2 Players", card, {-245, 190});
    p.btnPlayOneGoti = AddLobbyCard(cards, "BtnPlayOneGoti", "UI/Lobby/card_online4", "4 Players", card, {245, 190});
    // The counts sit in the gap between the rows: y 8 with height 44 covers -14 to 30. The
    // starting text follows the controller's kPlayersPrefix format.
    p.txtClassicOnlinePlayers = dui::AddText(cards, "TxtClassicOnlinePlayers", "Players: 0", 32, {440, 44},
                                             {-245, 8}, sui::kGold);
    p.txtOneGotiOnlinePlayers = dui::AddText(cards, "TxtOneGotiOnlinePlayers", "Players: 0", 32, {440, 44},
                                             {245, 8}, sui::kGold);
    p.btnPlayPrivateGame =
        AddLobbyCard(cards, "BtnPlayPrivateGame", "UI/Lobby/card_private", "Private Table", card, {-245, -190});
    p.btnOfflineGames = AddLobbyCard(cards, "BtnOfflineGames", "UI/Lobby/card_offline", "Play Offline", card, {245, -190});

    // --- social links ---
    dui::AddText(&root, "TxtFollowUs", "Follow us", 34, {400, 50}, {0, -445}, sui::kSoftWhite);
    Node* social = dui::AddNode(&root, "SocialLinks", {800, 120}, {0, -530});
    p.btnWhatsapp = sui::AddIconButton(social, "BtnWhatsapp", "UI/Buttons/btn_whatsapp", {-300, 0}, 104);
    p.btnYoutube = sui::AddIconButton(social, "BtnYoutube", "UI/Buttons/btn_youtube", {-150, 0}, 104);
    p.btnTelegram = sui::AddIconButton(social, "BtnTelegram", "UI/Buttons/btn_telegram", {0, 0}, 104);
    p.btnMessanger = sui::AddIconButton(social, "BtnMessanger", "UI/Buttons/btn_messenger", {150, 0}, 104);
    p.btnInstagram = sui::AddIconButton(social, "BtnInstagram", "UI/Buttons/btn_instagram", {300, 0}, 104);

    // --- dock: the controller spreads the shown buttons evenly ---
    Node* dock = AddLobbyBar(&root, "Dock", {0, 250}, {0, 125})->GetNode();
    // The bottom counterpart of the top bar: full width, raised by half its height of 250.
    dock->SetAnchors({0, 0}, {1, 0});
    p.btnShare = AddLobbyDockButton(dock, "BtnShare", "UI/Buttons/btn_share", "Share");
    p.btnLike = AddLobbyDockButton(dock, "BtnLike", "UI/Buttons/btn_like", "Like");
    p.btnLeaderboard = AddLobbyDockButton(dock, "BtnLeaderboard", "UI/Buttons/btn_leaderboard", "Leaders");
    p.btnWithdrawAmount = AddLobbyDockButton(dock, "BtnWithdrawAmount", "UI/Buttons/btn_withdraw", "Withdraw");
    p.btnWithdrawHistory = AddLobbyDockButton(dock, "BtnWithdrawHistory", "UI/Buttons/btn_history", "History");
    p.btnGifts = AddLobbyDockButton(dock, "BtnGifts", "UI/Buttons/btn_shop", "Gifts");

    // --- offline panel ---
    Node* offline = root.AddChild(dui::FullScreen("OfflineGamePanel"));
    // Hidden until the lobby opens it. The shade is added before the panel so that it lies behind
    // it and over the rest of the lobby.
    offline->SetActive(false);
    dui::AddShade(offline, "ImgShade");
    Node* panel = dui::AddImage(offline, "MainPanel", dui::kDialogFrame, {980, 760}, {0, 0})->GetNode();
    dui::AddTitle(panel, "Play Offline");
    p.btnOffOfflineGames = sui::AddIconButton(panel, "BtnOffOfflineGames", dui::kButtonClose, {420, 300}, 112);
    p.btnPlayVsComputerGame =
        AddLobbyCard(panel, "BtnPlayVsComputerGame", "UI/Lobby/card_computer", "Vs Computer", {430, 287}, {-230, -30});
    p.btnPlayOfflineGame =
        AddLobbyCard(panel, "BtnPlayOfflineGame", "UI/Lobby/card_local", "Pass & Play", {430, 287}, {230, -30});
    dui::AddText(panel, "TxtOfflineHint", "No internet needed", 36, {800, 50}, {0, -250}, sui::kSoftWhite);
    p.offlineGamePanel = offline;

    // Built after the offline panel, whose two cards open these dialogs, so they come out on top
    // of it.
    p.playVsComputerGameSettings = PlayVsComputerGameSettingsController::Build(&root);
    p.playOfflineSettings = PlayOfflineSettingsController::Build(&root);
    // These dialogs have no field in Parts. The lobby hooks search for them by type below the
    // controller's node, so they must stay somewhere under the screen node.
    BuildLobbyDialogs(&root);
    // The online and private set-up dialogs, opened by the lobby's buttons after the online gate.
    p.onlineGameSettings = OnlineGameSettingsController::Build(&root);
    p.privateGameSettings = PrivateGameSettingsController::Build(&root);
    // Must stay last: the controller is constructed from p, a local that ends with this function,
    // so all its pointers have to be set by now.
    return screen.AddBehaviour<LobbyController>(p);
}

}  // namespace ludo
