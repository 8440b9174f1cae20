#pragma once
// The money dialogs of the "_Lobby" screen:
//   KycDialogController               the KYC record's state, or the form that sends it
//   WithdrawAmountDialogController    a withdrawal by Paytm, UPI or bank, with the fee lines
//   WithdrawlHistoryDialogController  past withdrawals and gift claims (rows ItemWithdrawHistory)
//   ShopDialogController              the coin plans; "Purchase" opens the payment page
//   GiftListDialogController          the gifts a user with approved KYC may claim
// Each is built hidden by BuildWalletDialogs; InitDialog opens it. The shop's payment page opens
// in the lobby's in-app browser (app/BrowserController). Handlers and event
// subscriptions exist only while a dialog is shown. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/DialogBase.h"
#include "core/wire/AccountEnums.h"
#include "core/wire/AccountRecords.h"
#include "core/wire/RpcWalletRecords.h"
#include "platform/media/Picture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

namespace ludo {

// A dialog that keeps event subscriptions while it is shown.
class WalletDialog : public DialogBase {
protected:
    explicit WalletDialog(ui::Node* mainPanel) : DialogBase(mainPanel) {}
    void Keep(std::function<void()> unsubscribe) { subscriptions_.push_back(std::move(unsubscribe)); }
    void OnDisable() override;

private:
    std::vector<std::function<void()>> subscriptions_;
};

class KycDialogController final : public WalletDialog {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnClose;
        ui::InputField* inputFieldFullName;
        ui::InputField* inputFieldShippingAddress;
        ui::InputField* inputFieldPanNo;     // shown, part of no flow
        ui::InputField* inputFieldAdhaarNo;  // shown, part of no flow
        ui::Button* btnUploadPanCard;
        ui::Button* btnUploadAdhaarCardFront;
        ui::Button* btnUploadAdhaarCardBack;
        ui::Button* btnSubmit;
        ui::Image* imgPanCard;
        ui::Image* imgAdhaarCardFront;
        ui::Image* imgAdhaarCardBack;
        ui::Image* imgKycStatus;
    };
    explicit KycDialogController(const Parts& parts) : WalletDialog(parts.mainPanel), parts_(parts) {}

    // Takes a picked picture as the document being picked (scaled to 480 high, JPEG, Base64).
    void LoadImage(const std::optional<Picture>& picture);
    // A KYC state reply ("getkycdata", or the reply of the post).
    void ApplyKycState(const KycModel& kyc);

    UploadType uploadType = UploadType::PAN_CARD;
    std::string ImageBytes;  // the last JPEG
    std::string imageBase64PanCard, imageBase64AdhaarCardFront, imageBase64AdhaarCardBack;
    KycModel kycModel;

    static constexpr const char* kFillDetails = "Please fill the details!";
    static constexpr const char* kUploadAgain = "Please upload document again!";
    static constexpr const char* kUploading = "Uploading Data!";
    static constexpr const char* kSomethingWrong = "Something went wrong!";

protected:
    void OnEnable() override;
    void OnDisable() override;
    void BindButtons() override;

private:
    void Pick(UploadType type);
    void OnSubmit();
    void Submit();
    void SetEditable(bool on);
    ui::Image* PreviewOf(UploadType type) const;
    const std::string& PickedBase64(UploadType type) const;
    // The "Received" note of a document kept on the server (and not shown to the app).
    void ShowReceived(UploadType type, bool on);
    Parts parts_;
    int pickedFiles_ = 0;  // each picked picture gets a file of its own (sprites are cached by path)
};

class WithdrawAmountDialogController final : public WalletDialog {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnOff;
        ui::Button* btnClose;
        ui::Button* btnWithdraw;
        ui::Toggle* togglePaytm;
        ui::Toggle* toggleUpi;
        ui::Toggle* toggleBankAccount;
        ui::InputField* inputFieldAmount;
        ui::Text* txtInputFieldAmountTitle;
        ui::InputField* inputFieldPaytm;
        ui::InputField* inputFieldUPI;
        ui::InputField* inputFieldName;
        ui::InputField* inputFieldAccountNumber;
        ui::InputField* inputFieldConfirmAccountNumber;
        ui::InputField* inputFieldIFSC;
        ui::Text* txtDepositAmount;
        ui::Text* txtWinAmount;
        ui::Text* txtBonusAmount;
        ui::Text* txtTotalAmount;
        ui::Text* txtCharges;
        ui::Text* txtWithdrawalAmt;
        ui::Text* txtChargesAmt;
        ui::Text* txtTotalAmt;
    };
    explicit WithdrawAmountDialogController(const Parts& parts);

    void InitDialog();
    void SetWithdrawalCharge();
    void CalculateAmount();
    void WithdrawAmount();
    void ResetFields();
    // The balance reply ("getusercoinbalanceguid"): the figures, the limits, the charge and the
    // payout details last used.
    void OnBalance(const UserCoinBalanceResModel& balance);

    WD_TYPE withdrawType = WD_TYPE::UPI;
    double withdrawableAmt = 0;
    double minWithdrawal = 0;
    float withdrawalCharge = 0;
    bool IsFixed = false;
    std::optional<UserCoinBalanceResModel> UserInfo;
    WithdrawAmountReqModel withdrawAmountReqModel;

    static constexpr const char* kAllMandatory = "All fields are mandatory!";
    static constexpr const char* kInsufficient = "Insufficient Withdrawable Balance!";
    static constexpr const char* kInvalidPaytm = "Invalid Paytm No.!";
    static constexpr const char* kInvalidUpi = "Invalid UPI ID.!";
    static constexpr const char* kAccountMismatch = "A/c no. doesn't match!";
    static constexpr const char* kSent = "Withdrawal request sent successfully!";

protected:
    void OnEnable() override;
    void BindButtons() override;

private:
    void OnMethod(WD_TYPE type);
    void ShowAmountLines(float amount, float fee, const std::string& typed);
    void OnWithdraw();
    void CleanField(ui::InputField* field, bool upperCase);
    Parts parts_;
};

class ItemWithdrawHistory final : public ui::Behaviour {
public:
    struct Parts {
        ui::Image* imgPic;
        ui::Text* txtName;
        ui::Text* txtCoin;
        ui::Text* txtAction;
        ui::Text* txtTxnType;
        ui::Text* txtRemark;
        ui::Text* txtRequestedDate;
        ui::Text* txtApprovedDate;
        ui::Button* btnCancel;
    };
    explicit ItemWithdrawHistory(const Parts& parts) : parts_(parts) {}
    void SetData(const WithdrawHistoryModel& data);
    ui::Button* BtnCancel() const { return parts_.btnCancel; }
    const WithdrawHistoryModel& Data() const { return data_; }

    std::unique_ptr<ui::Behaviour> Clone() const override { return std::make_unique<ItemWithdrawHistory>(*this); }
    void Remap(const ui::CloneContext& context) override;

private:
    Parts parts_;
    WithdrawHistoryModel data_;
};

class WithdrawlHistoryDialogController final : public WalletDialog {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnOff;
        ui::Button* btnClose;
        ui::RecyclingList* contentWithdrawHistory;
        ui::Node* itemWithdrawHistory;  // the row template
        ui::Text* txtNoDataFound;
    };
    explicit WithdrawlHistoryDialogController(const Parts& parts);

    void InitDialog();
    void PopulateList(const std::vector<WithdrawHistoryModel>& list);

    std::vector<WithdrawHistoryModel> WithdrawHistoryItemList;
    std::vector<WithdrawHistoryModel> localDataList;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void BindButtons() override;

private:
    void OnRowShown(int index, ui::Node* row);
    void Cancel(const WithdrawHistoryModel& record);
    Parts parts_;
    std::vector<ui::NodeRef> boundRows_;  // rows whose cancel handler is attached (once each)
    ListenerId rowShown_ = 0;
};

class ShopDialogController final : public WalletDialog {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnOff;
        ui::Button* btnClose;
        ui::Node* itemShop;  // row template: TxtAmount, TxtCoin, BtnPurchase
        ui::Node* rows;      // where rows are made
    };
    explicit ShopDialogController(const Parts& parts);

    void InitDialog();
    void HideDialog() { DialogBase::HideDialog(); }
    void GetShopPlanList();
    void PopulateList(const std::vector<PlanModel>& plans);

    std::vector<ui::NodeRef> list;  // rows made

protected:
    void OnEnable() override;
    void BindButtons() override;

private:
    Parts parts_;
};

class GiftListDialogController final : public WalletDialog {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnOff;
        ui::Button* btnClose;
        ui::Button* btnKyc;  // the KYC dialog, from the header
        ui::Node* itemGift;  // row template: ImgPic, TxtName, TxtCost, BtnClaim
        ui::Node* rows;
        ui::Text* txtNoDataFound;
        KycDialogController* kycDialog;
    };
    explicit GiftListDialogController(const Parts& parts);

    void InitDialog();
    void populateList(const std::vector<GiftModel>& gifts);
    void ClaimGift(const std::string& id);

    static constexpr const char* kInsufficient = "Insufficient Balance!";

protected:
    void OnEnable() override;
    void BindButtons() override;

private:
    void OnClaim(const GiftModel& gift);
    Parts parts_;
    bool built_ = false;
    std::vector<std::pair<ui::Ref<ui::Button>, GiftModel>> claims_;
};

struct WalletDialogs {
    KycDialogController* kyc;
    WithdrawAmountDialogController* withdrawAmount;
    WithdrawlHistoryDialogController* withdrawHistory;
    ShopDialogController* shop;
    GiftListDialogController* gifts;
};

// Builds the dialogs (hidden) under `parent`.
WalletDialogs BuildWalletDialogs(ui::Node* parent);

}  // namespace ludo
