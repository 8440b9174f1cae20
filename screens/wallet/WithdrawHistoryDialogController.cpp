// The history of withdrawals and gift claims, in a recycling list. A pending row carries a
// cancel button; a cancel gives the coins back on the server, and the row reads "Cancelled".
#include <algorithm>

#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/PreferenceManager.h"
#include "core/text/Case.h"
#include "net/RpcController.h"
#include "screens/ScreenActions.h"
#include "screens/wallet/WalletDialogs.h"

namespace ludo {

// ---- ItemWithdrawHistory ------------------------------------------------------------------------

void ItemWithdrawHistory::SetData(const WithdrawHistoryModel& data) {
    data_ = data;
    // Only a request still waiting for the operator can be cancelled.
    if (auto* b = parts_.btnCancel) b->GetNode()->SetActive(EqualsIgnoreCase(data.Action, "Pending"));
    GetNode()->SetActive(true);
    if (auto* pic = parts_.imgPic) {
        // Set before the picture is requested, so the built-in sprite cannot overwrite it. Only
        // the exact text "Gift" selects the shop sprite; unlike the status checks, this comparison
        // is case-sensitive, and every other type gets the withdraw sprite.
        pic->SetSprite(data.TxnType == "Gift" ? "UI/Buttons/btn_shop" : "UI/Buttons/btn_withdraw");
        ApplicationManager::GetImageFromURL(data.Pic, pic);
    }
    if (auto* t = parts_.txtName) t->SetText(data.Name);
    if (auto* t = parts_.txtCoin) t->SetText(data.Cost);
    if (auto* t = parts_.txtAction) t->SetText("Status: " + data.Action);
    if (auto* t = parts_.txtTxnType) t->SetText(data.TxnType);
    if (auto* t = parts_.txtRemark) t->SetText("Remark: " + data.Remark);
    if (auto* t = parts_.txtApprovedDate) {
        // The date line exists only for a decided request: "rejected" in any case gives "Rejected
        // On: ", "Approved" gives "Approved On: ", while "Pending" or "Cancelled" hides the line.
        // Visibility is set both ways because a recycled row may still carry the state of its
        // previous record.
        const bool rejected = EqualsIgnoreCase(data.Action, "Rejected");
        const bool decided = rejected || EqualsIgnoreCase(data.Action, "Approved");
        t->GetNode()->SetActive(decided);
        if (decided) t->SetText((rejected ? "Rejected On: " : "Approved On: ") + data.ApprvdOn);
    }
    if (auto* t = parts_.txtRequestedDate) t->SetText("Requested On: " + data.ReqstdOn);
}

// Swaps each part pointer for its counterpart in the clone, so a cloned row writes to its own
// widgets and not to those of the row it was copied from. A widget added to parts_ needs a line
// here as well.
void ItemWithdrawHistory::Remap(const ui::CloneContext& context) {
    parts_.imgPic = context.Map(parts_.imgPic);
    parts_.txtName = context.Map(parts_.txtName);
    parts_.txtCoin = context.Map(parts_.txtCoin);
    parts_.txtAction = context.Map(parts_.txtAction);
    parts_.txtTxnType = context.Map(parts_.txtTxnType);
    parts_.txtRemark = context.Map(parts_.txtRemark);
    parts_.txtRequestedDate = context.Map(parts_.txtRequestedDate);
    parts_.txtApprovedDate = context.Map(parts_.txtApprovedDate);
    parts_.btnCancel = context.Map(parts_.btnCancel);
}

// ---- WithdrawlHistoryDialogController -----------------------------------------------------------

WithdrawlHistoryDialogController::WithdrawlHistoryDialogController(const Parts& parts)
    : WalletDialog(parts.mainPanel), parts_(parts) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

void WithdrawlHistoryDialogController::InitDialog() {
    DialogBase::InitDialog();
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    // The reply can arrive after the dialog is gone, so the callback holds a Ref and tests it
    // before touching the dialog.
    const ui::Ref<WithdrawlHistoryDialogController> self(this);
    rpc->GetWithdrawHistory([self](const std::vector<WithdrawHistoryModel>& list) {
        if (self) self->PopulateList(list);
    });
}

void WithdrawlHistoryDialogController::OnEnable() {
    if (ui::Node* root = GetNode()) root->SetAsLastSibling();
    if (auto* list = parts_.contentWithdrawHistory) {
        const ui::Ref<WithdrawlHistoryDialogController> self(this);
        list->SetBind([self](int index, ui::Node* row) {
            if (self) self->OnRowShown(index, row);
        });
    }
    WalletDialog::OnEnable();
}

void WithdrawlHistoryDialogController::OnDisable() {
    // An empty function drops the binding made in OnEnable, which sets it again the next time the
    // dialog is shown.
    if (auto* list = parts_.contentWithdrawHistory) list->SetBind({});
    WalletDialog::OnDisable();
}

void WithdrawlHistoryDialogController::BindButtons() {
    Bind(parts_.btnOff, [this] { HideDialog(); });
    Bind(parts_.btnClose, [this] { HideDialog(); });
}

// Both the first server reply and a finished cancel come through here. Cancel builds its edited
// list from localDataList, while rows are filled from WithdrawHistoryItemList, so the two are
// replaced together.
void WithdrawlHistoryDialogController::PopulateList(const std::vector<WithdrawHistoryModel>& list) {
    localDataList = list;
    WithdrawHistoryItemList = list;
    // The records must be in place before the count is set, because OnRowShown looks rows up in
    // WithdrawHistoryItemList.
    if (auto* l = parts_.contentWithdrawHistory) l->SetItemCount(static_cast<int>(WithdrawHistoryItemList.size()));
    if (auto* t = parts_.txtNoDataFound) t->GetNode()->SetActive(WithdrawHistoryItemList.empty());
}

void WithdrawlHistoryDialogController::OnRowShown(int index, ui::Node* row) {
    // An index outside the current list leaves the row untouched: with three records, 0 to 2 pass
    // and 3 returns here.
    if (!row || index < 0 || index >= static_cast<int>(WithdrawHistoryItemList.size())) return;
    auto* item = row->GetBehaviour<ItemWithdrawHistory>();
    if (!item) return;
    const WithdrawHistoryModel& data = WithdrawHistoryItemList[static_cast<size_t>(index)];
    item->SetData(data);
    // A row is named after its request while it shows it (scripts and tests tap by name).
    row->SetName("ItemWithdrawHistory" + std::to_string(data.Id));
    // A recycled row gets its cancel handler once; it cancels whatever the row shows then.
    const ui::NodeRef ref(row);
    // Without this check a row node shown three times would send three cancel requests for one
    // tap. The list grows with the number of distinct row nodes, not with the number of records.
    if (std::find(boundRows_.begin(), boundRows_.end(), ref) != boundRows_.end()) return;
    boundRows_.push_back(ref);
    if (ui::Button* cancel = item->BtnCancel()) {
        const ui::Ref<WithdrawlHistoryDialogController> self(this);
        const ui::Ref<ItemWithdrawHistory> rowItem(item);
        cancel->onClick.AddListener([self, rowItem] {
            AudioManager::PlayClickSound();
            if (self && rowItem) self->Cancel(rowItem->Data());
        });
    }
}

// Nothing changes on screen until the server's reply; then the list is filled again, and SetData
// hides the button because "Cancelled" is not "Pending".
void WithdrawlHistoryDialogController::Cancel(const WithdrawHistoryModel& record) {
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    const ui::Ref<WithdrawlHistoryDialogController> self(this);
    // Copied out because the record belongs to the row, which may show another request by the time
    // the reply comes.
    const std::int32_t id = record.Id;
    rpc->CancelWithdraw(record, [self, id](const WithdrawHistoryModel&) {
        if (!self) return;
        // Starts from the list as it stands at the reply, so two cancels in flight keep each
        // other's result.
        auto rows = self->localDataList;
        for (auto& row : rows)
            if (row.Id == id) row.Action = "Cancelled";
        self->PopulateList(rows);
        // The coins came back: the lobby's balance follows the profile.
        if (auto* rpc = RpcController::Instance())
            if (auto user = PreferenceManager::GetUserProfile()) rpc->GetUserData(user->UserId, {});
    });
}

}  // namespace ludo
