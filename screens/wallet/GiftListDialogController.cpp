// The gift list: built once per visit of the lobby from the stored list ("giftlist", which the
// lobby asks for). A claim needs approved KYC (else the KYC dialog opens) and enough coins by
// the stored balance; the server checks both again and takes the cost in one transaction.
#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/PreferenceManager.h"
#include "net/RpcController.h"
#include "screens/ScreenActions.h"
#include "screens/wallet/WalletDialogs.h"
#include "screens/wallet/WalletWidgets.h"

namespace ludo {

using screen_actions::Toast;

GiftListDialogController::GiftListDialogController(const Parts& parts) : WalletDialog(parts.mainPanel), parts_(parts) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

void GiftListDialogController::InitDialog() { DialogBase::InitDialog(); }

void GiftListDialogController::OnEnable() {
    if (ui::Node* root = GetNode()) root->SetAsLastSibling();
    // Later changes of the stored list show at the next visit of the lobby.
    if (!built_) {
        built_ = true;
        populateList(PreferenceManager::GetGiftList().value_or(std::vector<GiftModel>{}));
    }
    if (auto* rpc = RpcController::Instance()) {
        // The claim took coins: the stored profile (and the lobby's balance) follow the server.
        const ListenerId id = rpc->EventDelegateClaimGiftRes.AddListener([](const UserCoinBalanceResModel&) {
            auto* rpc = RpcController::Instance();
            const auto user = PreferenceManager::GetUserProfile();
            if (rpc && user) rpc->GetUserData(user->UserId, {});
        });
        Keep([rpc, id] {
            if (RpcController::Instance() == rpc) rpc->EventDelegateClaimGiftRes.RemoveListener(id);
        });
    }
    WalletDialog::OnEnable();
}

void GiftListDialogController::BindButtons() {
    Bind(parts_.btnOff, [this] { HideDialog(); });
    Bind(parts_.btnClose, [this] { HideDialog(); });
    Bind(parts_.btnKyc, [this] {
        if (parts_.kycDialog) parts_.kycDialog->InitDialog();
    });
    for (auto& [button, gift] : claims_)
        if (ui::Button* b = button.Get()) Bind(b, [this, g = gift] { OnClaim(g); });
}

void GiftListDialogController::populateList(const std::vector<GiftModel>& gifts) {
    claims_.clear();
    if (auto* t = parts_.txtNoDataFound) t->GetNode()->SetActive(gifts.empty());
    ui::Node* item = parts_.itemGift;
    ui::Node* parent = parts_.rows ? parts_.rows : item ? item->Parent() : nullptr;
    if (!item || !parent) return;
    const float height = item->SizeDelta().y + 24;
    for (size_t i = 0; i < gifts.size(); ++i) {
        const GiftModel& gift = gifts[i];
        ui::Node* row = parent->AddChild(item->Clone());
        row->SetName("ItemGift" + gift.Id);
        row->SetAnchoredPosition(item->AnchoredPosition().x, item->AnchoredPosition().y - height * static_cast<float>(i));
        row->SetActive(true);
        if (auto* t = wallet_ui::FindPart<ui::Text>(row, "TxtName")) t->SetText(gift.Name);
        if (auto* t = wallet_ui::FindPart<ui::Text>(row, "TxtCost")) t->SetText(gift.Cost);
        if (auto* pic = wallet_ui::FindPart<ui::Image>(row, "ImgPic")) ApplicationManager::GetImageFromURL(gift.Pic, pic);
        if (auto* b = wallet_ui::FindPart<ui::Button>(row, "BtnClaim")) claims_.emplace_back(b, gift);
    }
}

void GiftListDialogController::OnClaim(const GiftModel& gift) {
    const auto user = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    if (!user.IsKYC) {
        if (parts_.kycDialog) parts_.kycDialog->InitDialog();
        return;
    }
    // The stored balance decides here, which may be older than the server's.
    const double cost = std::strtod(gift.Cost.c_str(), nullptr);
    if (user.Coins >= cost) return ClaimGift(gift.Id);
    Toast(kInsufficient);
}

void GiftListDialogController::ClaimGift(const std::string& id) {
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    const std::string userId = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId;
    rpc->WithdrawGift({{"UserId", userId}, {"ID", id}});
}

}  // namespace ludo
