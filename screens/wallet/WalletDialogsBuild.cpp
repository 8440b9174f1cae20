// The node trees of the money dialogs, and what they share.
#include "screens/wallet/WalletDialogs.h"
#include "screens/wallet/WalletWidgets.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
namespace wui = wallet_ui;
using ui::Node;
using ui::Vec2;

namespace {

// Each field is 116 high and centred on x = 0, so y alone places it. Callers space rows 130 or 140
// apart, which leaves gaps of 14 or 24 units.
ui::InputField* AddField(Node* parent, std::string name, std::string placeholder, ui::ContentType type, int limit,
                         float y, float width = 860) {
    return sui::AddInputField(parent, std::move(name), std::move(placeholder), type, limit, {width, 116}, {0, y});
}

// A caption over a value, as the balance row shows them.
ui::Text* AddFigure(Node* parent, std::string name, std::string caption, Vec2 position) {
    // The caption's name is built from `name` here, before the next statement moves `name` away;
    // swapping the two would leave the caption misnamed. The caption spans 12 to 56 above
    // `position` and the value 8 above to 48 below, so they stay 4 units apart.
    wui::AddLine(parent, name + "Caption", std::move(caption), 30, {220, 44}, position + Vec2{0, 34}, sui::kSoftWhite, true);
    ui::Text* value = wui::AddLine(parent, std::move(name), "0", 42, {220, 56}, position - Vec2{0, 20}, sui::kGold, true);
    value->SetBold(true);
    return value;
}

// A fee line: its label on the left, its amount on the right.
ui::Text* AddAmountLine(Node* parent, std::string name, ui::Text** label, std::string caption, float y) {
    // `name` is copied into the label's name first, because the amount line below moves it.
    ui::Text* l = wui::AddLine(parent, name + "Label", std::move(caption), 38, {560, 56}, {-150, y});
    if (label) *label = l;
    ui::Text* amount = wui::AddLine(parent, std::move(name), "Rs. 0", 40, {300, 56}, {270, y}, sui::kGold);
    amount->SetAlignment(ui::TextAnchor::MiddleRight);
    amount->SetBold(true);
    return amount;
}

// Collects pointers in `p` while the tree is built and adds the controller last, once each pointer
// is set. From the frame it hands over the panel and the corner button, but not the shade's
// button.
KycDialogController* BuildKyc(Node* parent) {
    wui::Frame f = wui::MakeFrame(parent, "KycDialog", "KYC", {980, 1640});
    KycDialogController::Parts p{};
    p.mainPanel = f.panel;
    p.btnClose = f.btnClose;
    p.inputFieldFullName = AddField(f.panel, "InputFieldFullName", "Full Name", ui::ContentType::Standard, 60, 560);
    p.inputFieldShippingAddress =
        AddField(f.panel, "InputFieldShippingAddress", "Shipping Address", ui::ContentType::Standard, 200, 420);
    p.inputFieldPanNo = AddField(f.panel, "InputFieldPanNo", "PAN No. (optional)", ui::ContentType::Alphanumeric, 10, 280);
    p.inputFieldAdhaarNo =
        AddField(f.panel, "InputFieldAdhaarNo", "Aadhaar No. (optional)", ui::ContentType::IntegerNumber, 12, 140);
    // One row of the upload table. The two out pointers aim at fields of `p`, so the loop below
    // both builds a document's nodes and stores them for the controller.
    struct Document {
        const char* button;
        const char* preview;
        const char* caption;
        float x;
        ui::Button** outButton;
        ui::Image** outPreview;
    };
    // The x values stand 300 apart and the slots are 270 wide, which leaves 30 units between
    // columns. A fourth document would need a new row here, its own fields in Parts and a narrower
    // layout.
    const Document documents[] = {
        {"BtnUploadPanCard", "ImgPanCard", "PAN Card", -300, &p.btnUploadPanCard, &p.imgPanCard},
        {"BtnUploadAdhaarCardFront", "ImgAdhaarCardFront", "Aadhaar Front", 0, &p.btnUploadAdhaarCardFront,
         &p.imgAdhaarCardFront},
        {"BtnUploadAdhaarCardBack", "ImgAdhaarCardBack", "Aadhaar Back", 300, &p.btnUploadAdhaarCardBack,
         &p.imgAdhaarCardBack},
    };
    for (const auto& d : documents) {
        // The slot is named after its preview, for example ImgPanCardSlot. It spans y from -180 to
        // 20, and the upload button at -250 starts 22 units below it.
        Node* slot = dui::AddImage(f.panel, std::string(d.preview) + "Slot", "UI/Dialog/panel_bg", {270, 200}, {d.x, -80})
                         ->GetNode();
        slot->GetBehaviour<ui::Image>()->SetRaycastTarget(false);
        // The "Received" text and the preview share the slot and both start hidden, so an
        // untouched slot shows just its background until something activates one of them.
        ui::Text* received = dui::AddText(slot, "TxtReceived", "Received", 34, {240, 60}, {0, 0}, sui::kGold);
        received->SetBold(true);
        received->GetNode()->SetActive(false);
        *d.outPreview = dui::AddImage(slot, d.preview, "UI/Dialog/panel_light", {250, 180});
        (*d.outPreview)->SetPreserveAspect(true);
        (*d.outPreview)->SetRaycastTarget(false);
        (*d.outPreview)->GetNode()->SetActive(false);
        *d.outButton = dui::AddButton(f.panel, d.button, sui::kButtonPurple, d.caption, {270, 96}, {d.x, -250});
        // The captions differ in length but the buttons do not, so the text may shrink from 34 to
        // 22 to fit 270 units. The check covers a button for which no caption is found.
        if (ui::Text* caption = dui::ButtonCaption(*d.outButton)) caption->SetBestFit(true, 22, 34);
    }
    // Sits between the upload buttons, which end at y = -298, and the submit button, which starts
    // at -570. It is hidden at first and takes no taps.
    p.imgKycStatus = dui::AddImage(f.panel, "ImgKycStatus", "", {420, 140}, {0, -430});
    p.imgKycStatus->SetPreserveAspect(true);
    p.imgKycStatus->SetRaycastTarget(false);
    p.imgKycStatus->GetNode()->SetActive(false);
    p.btnSubmit = dui::AddButton(f.panel, "BtnSubmit", dui::kButtonPrimary, "SUBMIT", {520, 140}, {0, -640});
    return f.root->AddBehaviour<KycDialogController>(p);
}

// Lays out the input fields of all three payout methods at once, with the sets overlapping.
// WithdrawAmountDialogController::OnMethod then activates one set, so a field added here for a
// method must also be added to that method's list.
WithdrawAmountDialogController* BuildWithdrawAmount(Node* parent) {
    wui::Frame f = wui::MakeFrame(parent, "WithdrawAmountDialog", "Withdraw", {980, 1740});
    WithdrawAmountDialogController::Parts p{};
    p.mainPanel = f.panel;
    p.btnOff = f.btnOff;
    p.btnClose = f.btnClose;
    Node* figures = dui::AddImage(f.panel, "Balance", "UI/Dialog/panel_bg", {900, 150}, {0, 600})->GetNode();
    figures->GetBehaviour<ui::Image>()->SetRaycastTarget(false);
    // Four figures 220 wide stand 224 apart, from x = -446 to 446, which just fits the 900-wide
    // panel. Another figure would need narrower columns.
    p.txtDepositAmount = AddFigure(figures, "TxtDepositAmount", "Deposit", {-336, 0});
    p.txtWinAmount = AddFigure(figures, "TxtWinAmount", "Winnings", {-112, 0});
    p.txtBonusAmount = AddFigure(figures, "TxtBonusAmount", "Bonus", {112, 0});
    p.txtTotalAmount = AddFigure(figures, "TxtTotalAmount", "Total", {336, 0});

    Node* methods = dui::AddNode(f.panel, "Methods", {900, 120}, {0, 450});
    // The group has to exist before the options, because AddOption attaches each toggle to it as
    // it is made.
    auto* group = methods->AddBehaviour<ui::ToggleGroup>();
    p.togglePaytm = wui::AddOption(methods, "TogglePaytm", "Paytm", {270, 104}, {-290, 0}, group);
    p.toggleUpi = wui::AddOption(methods, "ToggleUpi", "UPI", {270, 104}, {0, 0}, group);
    p.toggleBankAccount = wui::AddOption(methods, "ToggleBankAccount", "Bank", {270, 104}, {290, 0}, group);
    // UPI is the starting method, the same choice InitDialog makes. Setting it without notify
    // keeps value listeners from running during the build.
    p.toggleUpi->SetIsOnWithoutNotify(true);

    p.txtInputFieldAmountTitle = wui::AddLine(f.panel, "TxtInputFieldAmountTitle", "Amount", 36, {860, 50}, {0, 340},
                                              sui::kSoftWhite);
    // The amount is limited to 9 characters, counting a decimal point if one is typed.
    p.inputFieldAmount = AddField(f.panel, "InputFieldAmount", "Enter amount", ui::ContentType::DecimalNumber, 9, 270);
    // The Paytm, UPI and account holder fields share y = 130, since one method's fields are active
    // at a time. The bank set continues below at 0, -130 and -260.
    p.inputFieldPaytm = AddField(f.panel, "InputFieldPaytm", "Paytm number", ui::ContentType::IntegerNumber, 10, 130);
    p.inputFieldUPI = AddField(f.panel, "InputFieldUPI", "UPI ID (name@bank)", ui::ContentType::Standard, 60, 130);
    p.inputFieldName = AddField(f.panel, "InputFieldName", "Account holder name", ui::ContentType::Standard, 60, 130);
    p.inputFieldAccountNumber =
        AddField(f.panel, "InputFieldAccountNumber", "Account number", ui::ContentType::IntegerNumber, 20, 0);
    // Uses the same type and limit as the account number, because OnWithdraw compares the two
    // texts and a shorter limit could make a long number impossible to confirm.
    p.inputFieldConfirmAccountNumber = AddField(f.panel, "InputFieldConfirmAccountNumber", "Confirm account number",
                                                ui::ContentType::IntegerNumber, 20, -130);
    p.inputFieldIFSC = AddField(f.panel, "InputFieldIFSC", "IFSC code", ui::ContentType::Alphanumeric, 11, -260);

    // Starts at y = -345, 27 units under the lowest bank field, so the block can stay in place
    // whichever method is chosen.
    Node* lines = dui::AddImage(f.panel, "AmountLines", "UI/Dialog/panel_bg", {900, 250}, {0, -470})->GetNode();
    lines->GetBehaviour<ui::Image>()->SetRaycastTarget(false);
    p.txtWithdrawalAmt = AddAmountLine(lines, "TxtWithdrawalAmt", nullptr, "You will receive", 76);
    // This is the one line whose label pointer is kept: SetWithdrawalCharge rewrites that caption
    // with the current rate, while the other two captions stay as built.
    p.txtChargesAmt = AddAmountLine(lines, "TxtChargesAmt", &p.txtCharges, "Withdrawal Fee (0)", 0);
    // AddAmountLine named this label TxtChargesAmtLabel; the rename makes the node match its field
    // in Parts.
    p.txtCharges->GetNode()->SetName("TxtCharges");
    p.txtTotalAmt = AddAmountLine(lines, "TxtTotalAmt", nullptr, "Total", -76);
    p.btnWithdraw = dui::AddButton(f.panel, "BtnWithdraw", dui::kButtonPrimary, "WITHDRAW", {520, 140}, {0, -700});
    return f.root->AddBehaviour<WithdrawAmountDialogController>(p);
}

// Builds a masked scroll view and one hidden row that serves as the template for the list. The row
// carries its own ItemWithdrawHistory with pointers to its parts.
WithdrawlHistoryDialogController* BuildWithdrawHistory(Node* parent) {
    wui::Frame f = wui::MakeFrame(parent, "WithdrawlHistoryDialog", "History", {980, 1640});
    WithdrawlHistoryDialogController::Parts p{};
    p.mainPanel = f.panel;
    p.btnOff = f.btnOff;
    p.btnClose = f.btnClose;
    Node* view = dui::AddNode(f.panel, "ContentWithdrawHistory", {920, 1380}, {0, -60});
    // The image is fully clear, so the dialog panel shows through behind the rows.
    view->AddBehaviour<ui::Image>()->SetColor(ui::Color::Clear());
    view->AddBehaviour<ui::Mask>();
    auto* scroll = view->AddBehaviour<ui::ScrollRect>();
    scroll->SetContent(view->CreateChild("Content"));

    // The template is a child of the view and not of Content, so it stays outside the scrolled
    // content. It is inactive, so it does not appear as a row itself.
    Node* row = dui::AddImage(view, "ItemWithdrawHistory", "UI/Dialog/panel_bg", {900, 330})->GetNode();
    row->SetActive(false);
    ItemWithdrawHistory::Parts r{};
    r.imgPic = dui::AddImage(row, "ImgPic", "UI/Buttons/btn_withdraw", {110, 110}, {-370, 80});
    r.imgPic->SetRaycastTarget(false);
    r.txtName = wui::AddLine(row, "TxtName", "", 40, {520, 56}, {-40, 110});
    r.txtName->SetBold(true);
    // The amount and the transaction type are right-aligned in boxes that end at x = 430, so they
    // line up down the right side whatever their length.
    r.txtCoin = wui::AddLine(row, "TxtCoin", "", 44, {180, 56}, {340, 110}, sui::kGold);
    r.txtCoin->SetAlignment(ui::TextAnchor::MiddleRight);
    r.txtAction = wui::AddLine(row, "TxtAction", "", 34, {520, 46}, {-40, 60}, sui::kGold);
    r.txtTxnType = wui::AddLine(row, "TxtTxnType", "", 32, {180, 46}, {340, 60}, sui::kSoftWhite);
    r.txtTxnType->SetAlignment(ui::TextAnchor::MiddleRight);
    r.txtRemark = wui::AddLine(row, "TxtRemark", "", 30, {840, 44}, {0, 0}, sui::kSoftWhite);
    r.txtRequestedDate = wui::AddLine(row, "TxtRequestedDate", "", 30, {840, 44}, {0, -50}, sui::kSoftWhite);
    r.txtApprovedDate = wui::AddLine(row, "TxtApprovedDate", "", 30, {840, 44}, {0, -100}, sui::kSoftWhite);
    r.btnCancel = dui::AddButton(row, "BtnCancel", dui::kButtonDanger, "CANCEL", {240, 80}, {320, -120});
    // Added once `r` is complete and before the row is set as the list's template, so the template
    // already has its behaviour and parts wired.
    row->AddBehaviour<ItemWithdrawHistory>(r);
    auto* list = view->AddBehaviour<ui::RecyclingList>();
    list->SetTemplate(row);
    list->SetSpacing(20);
    p.contentWithdrawHistory = list;
    p.itemWithdrawHistory = row;
    // A child of the panel and not of the scroll view, so neither the mask nor scrolling affects
    // it. It starts hidden.
    p.txtNoDataFound = dui::AddText(f.panel, "TxtNoDataFound", "No Data Found", 44, {800, 80}, {0, 0}, sui::kSoftWhite);
    p.txtNoDataFound->GetNode()->SetActive(false);
    return f.root->AddBehaviour<WithdrawlHistoryDialogController>(p);
}

// Unlike the history row, the row here gets no behaviour and its parts are not stored in Parts.
// Code that fills it must look the children up by name, as wallet_ui::FindPart does, so renaming a
// child here breaks such a lookup without a compile error.
ShopDialogController* BuildShop(Node* parent) {
    wui::Frame f = wui::MakeFrame(parent, "ShopDialog", "Shop", {980, 1500});
    ShopDialogController::Parts p{};
    p.mainPanel = f.panel;
    p.btnOff = f.btnOff;
    p.btnClose = f.btnClose;
    p.rows = dui::AddNode(f.panel, "Plans", {920, 1200}, {0, -60});
    // The area is 1200 high and the row 230, so a centre at y = 470 puts the template's top edge
    // at 585, 15 units under the area's top.
    Node* row = dui::AddImage(p.rows, "ItemShop", "UI/Dialog/panel_bg", {900, 230}, {0, 470})->GetNode();
    row->SetActive(false);
    dui::AddImage(row, "ImgCoin", "UI/coin", {110, 110}, {-370, 0})->SetRaycastTarget(false);
    wui::AddLine(row, "TxtCoin", "", 52, {260, 70}, {-170, 36}, sui::kGold)->SetBold(true);
    wui::AddLine(row, "TxtPlanName", "", 34, {260, 50}, {-170, -36}, sui::kSoftWhite);
    wui::AddLine(row, "TxtDescr", "", 28, {300, 44}, {-150, -82}, sui::kSoftWhite);
    wui::AddLine(row, "TxtAmount", "", 46, {200, 64}, {110, 0})->SetBold(true);
    dui::AddButton(row, "BtnPurchase", dui::kButtonPrimary, "Purchase", {250, 100}, {320, 0});
    p.itemShop = row;
    return f.root->AddBehaviour<ShopDialogController>(p);
}

// Takes the KYC controller as an argument, so that dialog must be built first. The row's children
// are again reachable by name alone, so their names must stay in step with the code that fills
// them.
GiftListDialogController* BuildGifts(Node* parent, KycDialogController* kyc) {
    wui::Frame f = wui::MakeFrame(parent, "GiftListDialog", "Gifts", {980, 1500});
    GiftListDialogController::Parts p{};
    p.mainPanel = f.panel;
    p.btnOff = f.btnOff;
    p.btnClose = f.btnClose;
    // The button ends at y = 545 and the gift area below starts at 495, so rows inside the area
    // cannot cover it.
    p.btnKyc = dui::AddButton(f.panel, "BtnKyc", sui::kButtonPurple, "KYC", {200, 90}, {-340, 590});
    p.rows = dui::AddNode(f.panel, "Gifts", {920, 1150}, {0, -80});
    Node* row = dui::AddImage(p.rows, "ItemGift", "UI/Dialog/panel_bg", {900, 230}, {0, 450})->GetNode();
    row->SetActive(false);
    dui::AddImage(row, "ImgPic", "UI/Buttons/btn_shop", {170, 170}, {-340, 0})->SetRaycastTarget(false);
    wui::AddLine(row, "TxtName", "", 40, {400, 60}, {-30, 36})->SetBold(true);
    Node* cost = dui::AddImage(row, "ImgCoin", "UI/coin", {60, 60}, {-200, -40})->GetNode();
    cost->GetBehaviour<ui::Image>()->SetRaycastTarget(false);
    wui::AddLine(row, "TxtCost", "", 40, {220, 56}, {-50, -40}, sui::kGold);
    dui::AddButton(row, "BtnClaim", dui::kButtonPrimary, "Claim", {220, 100}, {330, 0});
    p.itemGift = row;
    p.txtNoDataFound = dui::AddText(f.panel, "TxtNoDataFound", "No Data Found", 44, {800, 80}, {0, 0}, sui::kSoftWhite);
    p.txtNoDataFound->GetNode()->SetActive(false);
    p.kycDialog = kyc;
    return f.root->AddBehaviour<GiftListDialogController>(p);
}

}  // namespace

// Each dialog becomes a hidden child of `parent`. The order matters in one place: BuildGifts needs
// `d.kyc`, which is null until BuildKyc has run.
WalletDialogs BuildWalletDialogs(Node* parent) {
    WalletDialogs d{};
    d.withdrawAmount = BuildWithdrawAmount(parent);
    d.withdrawHistory = BuildWithdrawHistory(parent);
    d.shop = BuildShop(parent);
    d.kyc = BuildKyc(parent);
    d.gifts = BuildGifts(parent, d.kyc);
    return d;
}

void WalletDialog::OnDisable() {
    // The list is emptied before any remover runs. A remover that leads back here then finds
    // nothing to run twice, and one that changes subscriptions_ does not disturb the loop.
    auto subscriptions = std::exchange(subscriptions_, {});
    for (auto& remove : subscriptions) remove();
    DialogBase::OnDisable();
}

}  // namespace ludo
