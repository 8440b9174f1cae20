/*
 * Shows players gathering for a match, in two views: seat slots whose avatars scroll until
 * somebody joins, and a waiting room for a private table. The first view prepares both its layouts
 * up front and picks the one for 2 or 4 seats when it opens; joins and leaves then stop or restart
 * single slots, and the start flies coins before the caller's callback runs. Scrolling is a chain
 * of tweens in which each step starts the next, while countdowns, the coin flight and sharing are
 * routines. A routine that is started again first stops its earlier run, so two never work on the
 * same widgets.
 */
#include "screens/lobby/SearchingPanelController.h"

#include <cstdio>
#include <filesystem>

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/PreferenceManager.h"
#include "core/json/Json.h"
#include "core/text/Extensions.h"
#include "core/text/NumberFormat.h"
#include "core/text/Utf8.h"
#include "platform/device/Device.h"
#include "platform/device/NativeStandIns.h"
#include "platform/time/Log.h"
#include "platform/tween/Tween.h"
#include "screens/lobby/LobbyController.h"
#include "screens/lobby/OnlineTables.h"
#include "screens/signin/ScreenWidgets.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using ui::Node;
using ui::Vec2;

namespace {

constexpr int kAvatarCount = 12;
constexpr int kCoinsPerSlot = 5;

void PlaySound(AUDIO sound) {
    if (AudioManager* audio = AudioManager::instance()) audio->Play(sound);
}

void StopSound(AUDIO sound) {
    if (AudioManager* audio = AudioManager::instance()) audio->Stop(sound);
}

// A picture address, or a short name of a built-in avatar (through the picture cache).
void ShowPicture(ui::Image* image, const std::string& url) {
    if (image) ApplicationManager::GetImageFromURL(ApplicationManager::GetUserPicturePath(url), image);
}

// Builds a seat with two avatar images that take turns inside a masked window. The window is 180
// high and the images 170, so a shift of 180 up or down takes an image fully out of sight.
SearchingPlayer* BuildSlot(Node* parent, std::string name, Vec2 position) {
    Node* n = dui::AddImage(parent, std::move(name), "GamePlay/profile_frame", {230, 230}, position)->GetNode();
    auto* slot = n->AddBehaviour<SearchingPlayer>();
    Node* window = dui::AddNode(n, "Window", {180, 180});
    window->AddBehaviour<ui::Mask>();
    slot->Positions = {Vec2{0, 180}, Vec2{0, 0}, Vec2{0, -180}};
    // Image 0 begins in the window and image 1 above it, the same places that Reset restores.
    for (size_t k = 0; k < 2; ++k) {
        slot->images[k] = dui::AddImage(window, "ImgAvatar_" + std::to_string(k), "user-profile", {170, 170},
                                        slot->Positions[k == 0 ? 1 : 0]);
        slot->images[k]->SetRaycastTarget(false);
    }
    slot->TxtName = dui::AddText(n, "TxtName", "???", 36, {300, 50}, {0, -150});
    for (int c = 0; c < kCoinsPerSlot; ++c) {
        Node* coin = dui::AddImage(n, "Coin_" + std::to_string(c), "UI/coin", {56, 56}, {0, 0})->GetNode();
        // Coins stay hidden at the middle of the slot until StartAnimation sends them off.
        coin->SetActive(false);
        slot->Coins.push_back(coin);
    }
    return slot;
}

// A seat count other than 2 takes the table of four places, so it must not be above 4. The order
// of the places is the order of the slots, which Slot later indexes by seat.
SearchingPanelController::Layout BuildLayout(Node* root, std::string name, int seats) {
    SearchingPanelController::Layout layout;
    layout.panel = dui::AddNode(root, std::move(name), {1080, 1200}, {0, 0});
    const std::vector<Vec2> places = seats == 2 ? std::vector<Vec2>{{-260, 0}, {260, 0}}
                                                : std::vector<Vec2>{{-260, 250}, {260, 250}, {260, -250}, {-260, -250}};
    for (int s = 0; s < seats; ++s)
        layout.slots.push_back(BuildSlot(layout.panel, "SearchingPlayer_" + std::to_string(s), places[static_cast<size_t>(s)]));
    dui::AddImage(layout.panel, "TimerWatch", "GamePlay/timer_ring", {150, 150}, {0, seats == 2 ? 330.0f : 560.0f})
        ->SetRaycastTarget(false);
    layout.txtTimer = dui::AddText(layout.panel, "TxtTimer", "00:00", 40, {200, 60}, {0, seats == 2 ? 330.0f : 560.0f}, sui::kGold);
    layout.coinBox = dui::AddImage(layout.panel, "CoinBox", "UI/coin_bar", {260, 110}, {0, seats == 2 ? -330.0f : 0.0f})->GetNode();
    layout.coinBox->SetActive(false);
    // Both layouts start hidden; InitDialog shows the one that fits the table.
    layout.panel->SetActive(false);
    return layout;
}

}  // namespace

// ---- a slot ------------------------------------------------------------------------------------

std::string SearchingPlayer::SlotName(const std::string& name) {
    // Trimming comes first, so blanks around the name do not use up the limit.
    return ExtensionsLibrary::Extensions::ToShortner(std::string(Trim(name)), kNameLimit);
}

// Marks the seat as in play and starts the scroll from the beginning. The file names run from
// avatar_00 to avatar_11, and the list has to be filled before Reset, because StartSearching gives
// up on an empty one.
void SearchingPlayer::SetActiveSlot() {
    IsActive = true;
    GetNode()->SetActive(true);
    AvtarImages.clear();
    for (int k = 0; k < kAvatarCount; ++k) {
        char file[64];
        std::snprintf(file, sizeof file, "default/User/default_Images/avatar_%02d", k);
        AvtarImages.emplace_back(file);
    }
    Reset();
}

void SearchingPlayer::Reset() {
    // Moves still running would keep pulling the images away from the places set below, so they
    // are killed first.
    for (ui::Image* image : images)
        if (image) Tween::Kill(image->GetNode());
    if (TxtName) TxtName->SetText("???");
    index = 0;
    i = 0;
    // Image 0 already stands where its first step leads, so it rests in the window for one step
    // before it scrolls out.
    if (images[0]) images[0]->GetNode()->SetAnchoredPosition(Positions[1]);
    if (images[1]) images[1]->GetNode()->SetAnchoredPosition(Positions[0]);
    IsEnableSearching = true;
    StartSearching();
}

// One step of the scroll: gives the current image a new avatar and brings it into the window. When
// it arrives, it is sent on below while the next step brings in the other image. For example, with
// index 0 and i 0, image 0 arrives, index and i become 1, and image 1 enters with avatar_01 as
// image 0 leaves.
void SearchingPlayer::StartSearching() {
    if (i > 10) i = 0;
    ui::Image* image = images[static_cast<size_t>(index)];
    if (!image || AvtarImages.empty()) return;
    image->SetSprite(AvtarImages[static_cast<size_t>(i) % AvtarImages.size()]);
    image->GetNode()->SetActive(true);
    // The slot may be gone by the time a move ends, so the callbacks hold a reference they can
    // test instead of the bare pointer.
    const ui::Ref<SearchingPlayer> self(this);
    Node* node = image->GetNode();
    Tween::Move(node, Positions[1], kStepSeconds).SetEase(Ease::Linear).OnComplete([self, node] {
        SearchingPlayer* slot = self.Get();
        // This check is what ends the chain: once searching is switched off, no further step is
        // started.
        if (!slot || !slot->IsEnableSearching) return;
        Tween::Move(node, slot->Positions[2], kStepSeconds).SetEase(Ease::Linear).OnComplete([self, node] {
            // Out of sight below, the image jumps back above the window, ready for its next turn.
            if (SearchingPlayer* s = self.Get()) node->SetAnchoredPosition(s->Positions[0]);
        });
        slot->index = (slot->index + 1) % 2;
        ++slot->i;
        slot->StartSearching();
    });
}

// Switching off stops the scroll and settles one image in the window, which then gets the player's
// picture. Switching on only sets the flag; Reset is what starts the steps.
void SearchingPlayer::SetIsSearching(bool value) {
    IsEnableSearching = value;
    if (value) return;
    // The image of the last step is the one in the window now.
    ui::Image* image = images[static_cast<size_t>((index + 1) % 2)];
    // With index 1, image 1 is on its way in and image 0 on its way out: image 0 is called back
    // and image 1 goes above the window. With index 0 in a slot that has not scrolled, image 1
    // slides in from above.
    ui::Image* other = images[static_cast<size_t>(index)];
    for (ui::Image* img : images)
        if (img) Tween::Kill(img->GetNode());
    if (other) other->GetNode()->SetAnchoredPosition(Positions[0]);
    if (!image) return;
    const ui::Ref<SearchingPlayer> self(this);
    // The picture is replaced only after the slide, so the last avatar stays visible until then.
    // PicUrl is read at that moment, not when the slide began.
    Tween::Move(image->GetNode(), Positions[1], kStopSeconds).OnComplete([self, image] {
        SearchingPlayer* slot = self.Get();
        if (!slot) return;
        ShowPicture(image, slot->PicUrl);
        for (ui::Image* img : slot->images)
            if (img) Tween::Kill(img->GetNode());
    });
}

// Puts a player into the seat, whether or not it was searching before. PicUrl must be stored
// before SetIsSearching, whose closing callback reads it.
void SearchingPlayer::SetPlayerInfo(const std::string& picUrl, const std::string& name) {
    GetNode()->SetActive(true);
    IsActive = true;
    if (TxtName) TxtName->SetText(SlotName(name));
    PicUrl = picUrl;
    SetIsSearching(false);
}

void SearchingPlayer::OnApplicationPause(bool paused) {
    // On return to the app a slot that is still searching starts over from known positions; one
    // with a player has searching off and keeps its picture.
    if (!paused && IsEnableSearching && IsActive) Reset();
}

// ---- the panel ---------------------------------------------------------------------------------

SearchingPanelController* SearchingPanelController::Build(Node* panel) {
    dui::AddShade(panel, "ImgShade", {0.09f, 0.03f, 0.22f, 1});
    auto* c = panel->AddBehaviour<SearchingPanelController>();
    c->TxtGameConfig = dui::AddText(panel, "TxtGameConfig", "", 44, {1000, 70}, {0, 760}, sui::kGold);
    c->TxtGameConfig->SetBold(true);
    dui::AddText(panel, "TxtSearching", "Searching for players...", 38, {1000, 60}, {0, 680});
    ui::Image* sound = dui::AddImage(panel, "ToggleSound", "UI/Buttons/btn_sound_off", {112, 112}, {440, 860});
    ui::Image* on = dui::AddImage(sound->GetNode(), "ImgOn", "UI/Buttons/btn_sound_on", {112, 112});
    // The lit picture lies over the switch, so it must not take the touches meant for the node
    // below.
    on->SetRaycastTarget(false);
    c->ToggleSound = sound->GetNode()->AddBehaviour<ui::Toggle>();
    c->ToggleSound->SetGraphic(on->GetNode());
    c->two = BuildLayout(panel, "TwoPlayerPanel", 2);
    c->four = BuildLayout(panel, "FourPlayerPanel", 4);
    panel->SetActive(false);
    return c;
}

// Null for a seat outside the layout in use, so callers can pass a seat number on without checking
// it.
SearchingPlayer* SearchingPanelController::Slot(int HomeIndex) const {
    const Layout& l = Current();
    if (HomeIndex < 0 || HomeIndex >= static_cast<int>(l.slots.size())) return nullptr;
    return l.slots[static_cast<size_t>(HomeIndex)];
}

// Opens the panel for a table and clears what the last search left in both layouts. The seat count
// has to be settled first, since Current and the choice of layout depend on it.
void SearchingPanelController::InitDialog(const TableInfoModel& table) {
    data = table;
    // A table size other than 4 is treated as 2, so a layout always matches.
    MaxPlayer = table.MaxPlayer == 4 ? 4 : 2;
    IsActive = true;
    GetNode()->SetActive(true);
    if (TxtGameConfig)
        TxtGameConfig->SetText(std::string(json::EnumName(table.gameMode)) + " > Entry Amount :" + FormatNumber(table.BetAmount));
    two.panel->SetActive(MaxPlayer == 2);
    four.panel->SetActive(MaxPlayer == 4);
    for (const Layout* l : {&two, &four}) {
        l->coinBox->SetActive(false);
        if (l->txtTimer) l->txtTimer->SetText("00:00");
        for (SearchingPlayer* slot : l->slots) {
            slot->IsActive = false;
            // A scroll left over from an earlier search sees this flag at its next step and ends.
            slot->IsEnableSearching = false;
            if (slot->TxtName) slot->TxtName->SetText("???");
        }
    }
    // With two seats the opponent's slot searches at once. With four, OnJoinPlayer wakes the slots
    // one after another as seats fill.
    if (MaxPlayer == 2) two.slots[1]->SetActiveSlot();
}

void SearchingPanelController::SetActive(bool value) {
    IsActive = value;
    GetNode()->SetActive(value);
}

void SearchingPanelController::OnEnable() {
    if (!ToggleSound) return;
    const bool on = PreferenceManager::GetAudioStatus();
    // Set without a report, or merely showing the panel could store the setting again and play a
    // click.
    ToggleSound->SetIsOnWithoutNotify(on);
    if (on) PlaySound(AUDIO::SEARCHING_PLAYER);
    // The id is kept so that OnDisable can take the listener off; otherwise each showing would add
    // one more and a single tap would be handled several times.
    soundListener_ = ToggleSound->onValueChanged.AddListener([](bool isOn) {
        AudioManager::PlayClickSound();
        PreferenceManager::SetAudioStatus(isOn ? EnableStatus::ENABLE : EnableStatus::DISABLE);
        if (isOn) PlaySound(AUDIO::SEARCHING_PLAYER);
        else StopSound(AUDIO::SEARCHING_PLAYER);
    });
}

void SearchingPanelController::OnDisable() {
    StopSound(AUDIO::SEARCHING_PLAYER);
    if (ToggleSound && soundListener_) ToggleSound->onValueChanged.RemoveListener(soundListener_);
    soundListener_ = 0;
    IsActive = false;
}

// Minutes are not split into hours: 75 gives "01:15" and 3600 gives "60:00". A negative count
// shows as "00:00".
std::string SearchingPanelController::TimerText(int seconds) {
    if (seconds < 0) seconds = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

// A new time from the caller replaces the running countdown; two at once would overwrite each
// other's text.
void SearchingPanelController::SetRoomTimer(int TotalSeconds) {
    if (timeCoroutine_) StopCoroutine(timeCoroutine_);
    timeCoroutine_ = StartCoroutine(Countdown(TotalSeconds));
}

// Zero is shown too, so a total of 3 gives four ticks: 3, 2, 1, 0. A negative total shows nothing.
// Reaching the end closes nothing; the panel stays until it is told otherwise.
Routine SearchingPanelController::Countdown(int total) {
    for (int value = total; value >= 0; --value) {
        PlaySound(AUDIO::CLOCK_TICK);
        if (ui::Text* t = Current().txtTimer) t->SetText(TimerText(value));
        co_await Wait(1);
    }
}

// Seats the player and, at a table of four, sets the next slot searching. Joining seat 0 wakes
// slot 1, while seat 3 has no follower.
void SearchingPanelController::OnJoinPlayer(int HomeIndex, const std::string& PicUrl, const std::string& Name) {
    SearchingPlayer* slot = nullptr;
    if (MaxPlayer == 2) {
        // With two seats, 0 is the first slot and every other number means the opponent, so seat 2
        // also lands in slot 1.
        slot = two.slots[HomeIndex == 0 ? 0 : 1];
    } else {
        slot = Slot(HomeIndex);
        if (slot && HomeIndex <= 2 && HomeIndex + 1 < MaxPlayer) {
            SearchingPlayer* next = four.slots[static_cast<size_t>(HomeIndex + 1)];
            // A slot already in play may hold a player, and starting it again would wipe the name
            // and picture.
            if (!next->IsActive) next->SetActiveSlot();
        }
    }
    if (slot) slot->SetPlayerInfo(PicUrl, Name);
}

// The seat goes back to searching under the same seat mapping as in OnJoinPlayer; a number outside
// a table of four is ignored.
void SearchingPanelController::OnLeftPlayer(int HomeIndex) {
    SearchingPlayer* slot = MaxPlayer == 2 ? two.slots[HomeIndex == 0 ? 0 : 1] : Slot(HomeIndex);
    if (slot) slot->SetActiveSlot();
}

// Plays the coin flight and then reports back. A hidden panel has nothing to play, so the callback
// runs at once. A second call during the flight replaces the first, whose callback is then
// dropped.
void SearchingPanelController::OnGameStart(std::function<void()> callback) {
    if (!GetNode()->ActiveInHierarchy()) {
        if (callback) callback();
        return;
    }
    if (startCoroutine_) StopCoroutine(startCoroutine_);
    startCoroutine_ = StartCoroutine(StartAnimation(std::move(callback)));
}

// The callback is taken by value because it has to outlive the wait inside the routine.
Routine SearchingPanelController::StartAnimation(std::function<void()> callback) {
    StopSound(AUDIO::SEARCHING_PLAYER);
    if (timeCoroutine_) StopCoroutine(timeCoroutine_);
    const Layout& l = Current();
    Node* box = l.coinBox;
    box->SetActive(true);
    box->SetLocalScale(0.5f);
    Tween::Scale(box, 1.0f, 0.2).SetEase(Ease::OutBounce);
    PlaySound(AUDIO::COLLECT_BET);
    int sent = 0;
    for (SearchingPlayer* slot : l.slots) {
        // Only seats in play pay a stake; the others send no coins.
        if (!slot->IsActive) continue;
        // The delay restarts for each slot, so all seats throw together. Within a slot the coins
        // leave 0.05 seconds apart, and the fifth lands after 0.2 + 0.7 = 0.9 seconds, well inside
        // the wait below.
        slot->delay = 0;
        for (Node* coin : slot->Coins) {
            coin->SetActive(true);
            coin->SetAnchoredPosition({0, 0});
            // The count runs on across slots, so each coin lands one unit lower than the one
            // before: with two seats the offsets go from 0 to -9.
            const Vec2 target = box->WorldRect().Center() + Vec2{0, -1.0f * static_cast<float>(sent++)};
            Tween::MoveWorld(coin, target, 0.7).SetDelay(slot->delay).OnComplete([coin] { coin->SetActive(false); });
            slot->delay += 0.05;
        }
    }
    co_await Wait(2);
    // The callback runs while the panel is still up, and hiding comes last.
    if (callback) callback();
    SetActive(false);
}

// ---- the private waiting room ------------------------------------------------------------------

PrivateRoomInfoDialogController* PrivateRoomInfoDialogController::Build(Node* parent) {
    Node* root = parent->AddChild(dui::FullScreen("PrivateRoomInfoDialog"));
    // Switched off before the parts are added, so the half-built dialog is not shown.
    root->SetActive(false);
    dui::AddShade(root, "ImgShade");
    Node* panel = dui::AddImage(root, "MainPanel", dui::kDialogFrame, {920, 1000})->GetNode();
    dui::AddTitle(panel, "Private Table");
    // Parts has no default values, so the braces set its pointers to null until they are filled
    // in.
    Parts p{};
    p.mainPanel = panel;
    p.btnBackToLobby = sui::AddIconButton(panel, "BtnBackToLobby", sui::kButtonBack, {-390, 410}, 112);
    dui::AddText(panel, "TxtRoomCodeLabel", "Room Code", 38, {700, 56}, {0, 260}, sui::kSoftWhite);
    p.txtRoomCode = dui::AddText(panel, "TxtRoomCode", "", 80, {700, 110}, {0, 170}, sui::kGold);
    p.txtRoomCode->SetBold(true);
    p.txtGameMode = dui::AddText(panel, "TxtGameMode", "", 40, {700, 56}, {0, 50});
    p.txtMaxPlayer = dui::AddText(panel, "TxtMaxPlayer", "", 40, {700, 56}, {0, -20});
    dui::AddImage(panel, "TimerWatch", "GamePlay/timer_ring", {150, 150}, {0, -170})->SetRaycastTarget(false);
    p.txtTimer = dui::AddText(panel, "TxtTimer", "", 48, {200, 70}, {0, -170}, sui::kGold);
    p.btnShare = dui::AddButton(panel, "BtnShare", dui::kButtonPrimary, "SHARE", {480, 130}, {0, -380});
    return root->AddBehaviour<PrivateRoomInfoDialogController>(p);
}

void PrivateRoomInfoDialogController::InitDialog(const PrivateGameDataModel& data, std::function<void()> OnBackToLobby) {
    // An earlier countdown must end here, or its time-out would take the player out of the newly
    // opened room.
    if (timerCoroutine_) StopCoroutine(timerCoroutine_);
    privateGameData = data;
    onBackToLobby_ = std::move(OnBackToLobby);
    GetNode()->SetAsLastSibling();
    ShowNow();
    parts_.txtRoomCode->SetText(data.RoomCode);
    parts_.txtGameMode->SetText("Game Mode: " + data.GameMode);
    parts_.txtMaxPlayer->SetText("Max Player: " + data.MaxPlayer);
    timerCoroutine_ = StartCoroutine(Countdown(data.ActionTime));
}

// Counts down to zero, with zero shown for a second as well, and then leaves the room without
// asking. A negative time leaves at once.
Routine PrivateRoomInfoDialogController::Countdown(int seconds) {
    for (int left = seconds; left >= 0; --left) {
        parts_.txtTimer->SetText(std::to_string(left));
        PlaySound(AUDIO::CLOCK_TICK);
        co_await Wait(1);
    }
    LogLine("private room: the waiting time is up");
    OnClickBackToLobby(true);
}

void PrivateRoomInfoDialogController::SetActive(bool value) {
    // A countdown left running would reach zero after the dialog is closed and call the lobby
    // callback again.
    if (!value && timerCoroutine_) StopCoroutine(timerCoroutine_);
    if (value) ShowNow();
    else HideNow();
}

// Leaves the room, after a question when the player pressed the button and directly when the time
// ran out. With no dialog manager to ask through, it also leaves directly.
void PrivateRoomInfoDialogController::OnClickBackToLobby(bool IsTimeOut) {
    // The answer may come after this dialog is gone, so the step holds a testable reference.
    auto leave = [self = ui::Ref<PrivateRoomInfoDialogController>(this)] {
        PrivateRoomInfoDialogController* dialog = self.Get();
        if (!dialog) return;
        // Copied out first, so the call after closing does not rely on the dialog's own field.
        std::function<void()> back = dialog->onBackToLobby_;
        dialog->SetActive(false);
        if (back) back();
    };
    if (IsTimeOut) return leave();
    ApplicationDialogManager* dialogs = ApplicationDialogManager::Instance;
    if (!dialogs) return leave();
    dialogs->ShowConfirmationDialog("Message", "The room will be closed if you leave. Leave anyway?", "Yes", "No",
                                    leave, {});
}

Routine PrivateRoomInfoDialogController::Share() {
    // Waits until the frame is drawn, so the capture holds a complete picture of the screen.
    co_await EndOfFrame();
    const std::filesystem::path file = Device::TemporaryCachePath() / "shared img.png";
    // The capture of the whole screen goes along; without one (no window) the texts go alone.
    const Result<void> shot = ScreenCapture::CaptureToPng(file);
    if (!shot) LogLine("share: no screen picture: " + shot.error());
    const bool captured = shot.ok();
    const ContactModel contact = PreferenceManager::GetContactUsData();
    Device::Share({captured ? file.string() : std::string(), "Let's Play " + contact.BrandName,
                   PrivateRoomShareText(contact.Website, privateGameData)});
}

void PrivateRoomInfoDialogController::BindButtons() {
    Bind(parts_.btnBackToLobby, [this] { OnClickBackToLobby(false); });
    Bind(parts_.btnShare, [this] {
        // A second tap restarts the sharing instead of running two captures into the same file.
        if (shareCoroutine_) StopCoroutine(shareCoroutine_);
        shareCoroutine_ = StartCoroutine(Share());
    });
}

}  // namespace ludo
