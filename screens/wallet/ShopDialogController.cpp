// The shop: the back end's coin plans, one row each; "Purchase" opens the plan's payment page in
// the in-app browser, whose closing refreshes the balance.
#include "app/ApplicationManager.h"
#include "app/BrowserController.h"
#include "app/AudioManager.h"
#include "app/PreferenceManager.h"
#include "net/RpcController.h"
#include "screens/ScreenActions.h"
#include "screens/wallet/WalletDialogs.h"
#include "screens/wallet/WalletWidgets.h"

namespace ludo {

ShopDialogController::ShopDialogController(const Parts& parts) : WalletDialog(parts.mainPanel), parts_(parts) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

void ShopDialogController::InitDialog() { DialogBase::InitDialog(); }

// The plans are requested at every showing. Rows from the last visit remain until the reply
// replaces them.
void ShopDialogController::OnEnable() {
    GetShopPlanList();
    if (ui::Node* root = GetNode()) root->SetAsLastSibling();
    WalletDialog::OnEnable();
}

void ShopDialogController::GetShopPlanList() {
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    const ui::Ref<ShopDialogController> self(this);
    // Without a stored profile the request goes out with an empty user id.
    const std::string userId = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId;
    rpc->GetShopPlan({{"UserId", userId}}, [self](const std::vector<PlanModel>& plans) {
        if (self) self->PopulateList(plans);
    });
}

// Only the fixed buttons are bound here. Purchase buttons get their listener in PopulateList,
// because their rows are made after the reply.
void ShopDialogController::BindButtons() {
    Bind(parts_.btnOff, [this] { HideDialog(); });
    Bind(parts_.btnClose, [this] { HideDialog(); });
}

void ShopDialogController::PopulateList(const std::vector<PlanModel>& plans) {
    // Old rows are removed before the template is checked, so a repeated reply never doubles the
    // list. A reference may already be empty if its row was destroyed elsewhere.
    for (ui::NodeRef& row : list)
        if (ui::Node* n = row.Get()) n->Destroy();
    list.clear();
    ui::Node* item = parts_.itemShop;
    ui::Node* parent = parts_.rows ? parts_.rows : item ? item->Parent() : nullptr;
    if (!item || !parent) return;
    // The step is the template's height plus a gap of 24. With a height of 100 and the template at
    // y -10, the third row lands at -10 - 124 * 2 = -258.
    const float height = item->SizeDelta().y + 24;
    for (size_t i = 0; i < plans.size(); ++i) {
        const PlanModel& plan = plans[i];
        ui::Node* row = parent->AddChild(item->Clone());
        row->SetName("ItemShop" + plan.Id);
        row->SetAnchoredPosition(item->AnchoredPosition().x, item->AnchoredPosition().y - height * static_cast<float>(i));
        row->SetActive(true);
        if (auto* t = wallet_ui::FindPart<ui::Text>(row, "TxtAmount")) t->SetText(ApplicationManager::GetRupeeSymbol() + plan.Price);
        if (auto* t = wallet_ui::FindPart<ui::Text>(row, "TxtCoin")) t->SetText(plan.Coin);
        if (auto* t = wallet_ui::FindPart<ui::Text>(row, "TxtPlanName")) t->SetText(plan.PlanName);
        if (auto* t = wallet_ui::FindPart<ui::Text>(row, "TxtDescr")) t->SetText(plan.Descr);
        if (auto* b = wallet_ui::FindPart<ui::Button>(row, "BtnPurchase")) {
            // The address is copied because the plans belong to the reply, while the press comes
            // later.
            const std::string url = plan.PaymentUrl;
            b->onClick.AddListener([url] {
                AudioManager::PlayClickSound();
                // The user id is read at the press, not when the row is made. It is appended
                // directly to the address, so PaymentUrl has to end where the id belongs.
                const std::string userId = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId;
                // Closing the page refreshes the profile, so a payment shows in the balance.
                if (auto* browser = BrowserController::Find()) browser->LoadPage(url + userId, "Shop");
            });
        }
        list.push_back(row);
    }
}

}  // namespace ludo
