// The lobby's money dialogs on the real engine loop: the withdrawal's fee lines and checks, the
// KYC form's checks, the history rows, the gift claim's doors and the money switch of the lobby.
#include "screens/wallet/WalletDialogs.h"
#include "tests/screens/ClientFixture.h"

namespace ludo::testing {
namespace {

// Opens the lobby with a chosen profile and hands the replies of the back end straight to the
// dialogs, so fees, checks and rows can be tested without a server.
class WalletTest : public ClientFixture {
protected:
    // Stores the contact record, whose IsActive is the lobby's money switch, and the profile
    // before the lobby is loaded, so the lobby starts from these values.
    void EnterLobby(bool moneyOn = true, bool kyc = false, double coins = 0) {
        ContactModel contact;
        contact.IsActive = moneyOn;
        PreferenceManager::SetContactUsData(contact);
        UserProfileModel profile = Registered("5021", "9876543210");
        profile.IsKYC = kyc;
        profile.Coins = coins;
        ASSERT_TRUE(PreferenceManager::SetUserProfile(profile).ok());
        Go(Constant::SCENE_LOBBY);
    }
    template <class T>
    T* Dialog(std::string_view name) {
        // Searches from the root of the whole tree because the tests fetch a dialog before opening
        // it. Null comes back when there is no node of that name.
        ui::Node* n = rt_->tree.Root()->FindInChildren(name);
        return n ? n->GetBehaviour<T>() : nullptr;
    }
    void Type(std::string_view field, std::string_view text) {
        auto* f = rt_->tree.Root()->FindInChildren(field)->GetBehaviour<ui::InputField>();
        // TypeInto adds to the existing text, so the field is emptied first; otherwise 1500 typed
        // after 200 would read 2001500. Emptying it without notification keeps the field's own
        // checks from running on the blank text.
        f->SetTextWithoutNotify("");
        ASSERT_TRUE(ui::TypeInto(field, text)) << field;
        Advance(0);
    }
    // Passes the balance to OnBalance as if the reply had just come in. The order matters: the
    // dialog is opened first, and until a balance arrives its fee title reads "Withdrawal Fee
    // (0)".
    WithdrawAmountDialogController* OpenWithdraw(const UserCoinBalanceResModel& balance) {
        auto* d = Dialog<WithdrawAmountDialogController>("WithdrawAmountDialog");
        d->InitDialog();
        Advance(1);
        d->OnBalance(balance);
        return d;
    }
    // Figures that fit together: 100 deposited, 1200 won and 10 bonus make 1310 coins. The
    // winnings of 1200 are below the maximum of 10000, so the withdraw test can exceed the balance
    // without exceeding the maximum.
    static UserCoinBalanceResModel Balance() {
        UserCoinBalanceResModel b;
        b.Coins = 1310;
        b.DepositeCoin = 100;
        b.WinCoin = 1200;
        b.BonusCoin = 10;
        b.MinWithdraw = 100;
        b.MaxWithdraw = 10000;
        b.WithdrawChargeUpi = 2.5;
        b.WithdrawChargePaytm = 2;
        b.WithdrawChargeBank = 10;
        // Makes the bank charge an amount and not a percentage: 10 takes Rs. 10 from any
        // withdrawal, while the UPI charge of 2.5 takes 2.5 % of it.
        b.IsBankFixed = true;
        return b;
    }
    // In the order fee, payout, total, which the expected lines of the cases follow.
    std::vector<std::string> AmountLines() {
        return {TextOf("TxtChargesAmt"), TextOf("TxtWithdrawalAmt"), TextOf("TxtTotalAmt")};
    }
};

// Opens the dialog anew for each case, picks the method, types the amount and compares the fee
// title and the three lines. After the cases come the balance figures and the minimum.
TEST_F(WalletTest, the_fee_and_amount_lines_follow_the_method_and_the_amount) {
    EnterLobby();
    struct Case {
        const char* name;
        WD_TYPE method;
        // Put into the balance of each case, but it affects just the two bank rows; the UPI and
        // Paytm rows keep their percentages.
        double fixedBank;  // the bank charge, fixed
        const char* amount;
        const char* feeTitle;
        std::vector<std::string> lines;  // fee, payout, total
    };
    // The payout is the amount minus the fee. For 200 by UPI the fee is 200 x 2.5 / 100 = 5 and
    // the payout 195. A fixed fee of 150 on 120 gives -30, which is shown as it is and not raised
    // to 0. For 12000 the fee of 300 stays in full, while 11700 and 12000 become 11.7K and 12K.
    const Case cases[] = {
        {"2.5 % of 200", WD_TYPE::UPI, 10, "200", "Withdrawal Fee (2.5%)", {"Rs. 5", "Rs. 195", "Rs. 200"}},
        {"2 % of 150", WD_TYPE::PAYTM, 10, "150", "Withdrawal Fee (2%)", {"Rs. 3", "Rs. 147", "Rs. 150"}},
        {"a fixed 10", WD_TYPE::BANK, 10, "100", "Withdrawal Fee (10)", {"Rs. 10", "Rs. 90", "Rs. 100"}},
        {"a fixed fee above the amount", WD_TYPE::BANK, 150, "120", "Withdrawal Fee (150)", {"Rs. 150", "Rs. -30", "Rs. 120"}},
        {"10,000 and more in the short form", WD_TYPE::UPI, 10, "12000", "Withdrawal Fee (2.5%)",
         {"Rs. 300", "Rs. 11.7K", "Rs. 12K"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto balance = Balance();
        balance.WithdrawChargeBank = c.fixedBank;
        auto* d = OpenWithdraw(balance);
        const char* toggle = c.method == WD_TYPE::UPI ? "ToggleUpi" : c.method == WD_TYPE::PAYTM ? "TogglePaytm" : "ToggleBankAccount";
        ASSERT_TRUE(Tap(toggle));
        Advance(0);
        EXPECT_EQ(TextOf("TxtCharges"), c.feeTitle);
        Type("InputFieldAmount", c.amount);
        EXPECT_EQ(AmountLines(), c.lines);
        EXPECT_EQ(d->withdrawType, c.method);
        // Closes the dialog so that the next case starts from a new opening with its own balance.
        d->HideNow();
    }
    // The balance figures: bonus has its own line and stays out of the total.
    auto* d = OpenWithdraw(Balance());
    EXPECT_EQ(TextOf("TxtBonusAmount"), "10");
    // The 1310 coins less the bonus of 10, that is the deposit of 100 plus the winnings of 1200.
    EXPECT_EQ(TextOf("TxtTotalAmount"), "1300");
    EXPECT_EQ(TextOf("TxtInputFieldAmountTitle"), "Amount(Min 100 - Max 10000)");
    // Below the minimum when the edit ends: the toast, the field emptied, the lines back to 0.
    toasts_.clear();
    Type("InputFieldAmount", "50");
    EXPECT_EQ(toasts_, std::vector<std::string>{"Min. withdrawal amount is 100"});
    EXPECT_EQ(d->withdrawType, WD_TYPE::UPI);
    EXPECT_EQ(AmountLines(), (std::vector<std::string>{"Rs. 0", "Rs. 0", "Rs. 0"}));
}

// Each case opens the dialog, fills in the fields and taps the button once. Besides the toast, it
// checks whether the button has gone off, which is the sign that a request was sent.
TEST_F(WalletTest, the_withdraw_button_checks_in_order_and_sends_only_a_request_that_passes) {
    EnterLobby();
    struct Case {
        const char* name;
        const char* toggle;
        std::vector<std::pair<const char*, const char*>> fields;
        const char* toast;  // nullptr: nothing visible
        bool sent;
    };
    // The second row breaks two rules at once and expects the toast about the balance, so the
    // amount is checked before the UPI id. For the fields of a method, a wrong entry gets a toast
    // while an empty one stops the request without a word. The last row also covers the cleaning:
    // the space inside the account number goes, and the IFSC is trimmed and put in capitals.
    const Case cases[] = {
        {"no amount", "ToggleUpi", {{"InputFieldUPI", "a@b"}}, "All fields are mandatory!", false},
        {"more than the winnings (and a bad UPI)", "ToggleUpi", {{"InputFieldAmount", "1500"}, {"InputFieldUPI", "ab"}},
         "Insufficient Withdrawable Balance!", false},
        {"Paytm of 9 digits", "TogglePaytm", {{"InputFieldAmount", "200"}, {"InputFieldPaytm", "987654321"}},
         "Invalid Paytm No.!", false},
        {"an empty UPI id", "ToggleUpi", {{"InputFieldAmount", "200"}}, nullptr, false},
        {"a UPI id without @", "ToggleUpi", {{"InputFieldAmount", "200"}, {"InputFieldUPI", "ravi.okbank"}},
         "Invalid UPI ID.!", false},
        {"an empty bank field", "ToggleBankAccount", {{"InputFieldAmount", "200"}, {"InputFieldName", "Ravi"}}, nullptr, false},
        {"account numbers that differ", "ToggleBankAccount",
         {{"InputFieldAmount", "200"}, {"InputFieldName", "Ravi"}, {"InputFieldAccountNumber", "12345678"},
          {"InputFieldConfirmAccountNumber", "12345679"}, {"InputFieldIFSC", "sbin0001234"}},
         "A/c no. doesn't match!", false},
        {"a bank request that passes", "ToggleBankAccount",
         {{"InputFieldAmount", "200"}, {"InputFieldName", "Ravi"}, {"InputFieldAccountNumber", "1234 5678"},
          {"InputFieldConfirmAccountNumber", "12345678"}, {"InputFieldIFSC", " sbin0001234 "}},
         nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* d = OpenWithdraw(UserCoinBalanceResModel{Balance()});
        ASSERT_TRUE(Tap(c.toggle));
        // Empties the fields of all three methods and not just those of the case. Text from an
        // earlier case could otherwise fill a field that this one needs to be empty.
        for (const char* f : {"InputFieldAmount", "InputFieldUPI", "InputFieldPaytm", "InputFieldName",
                              "InputFieldAccountNumber", "InputFieldConfirmAccountNumber", "InputFieldIFSC"})
            rt_->tree.Root()->FindInChildren(f)->GetBehaviour<ui::InputField>()->SetTextWithoutNotify("");
        for (const auto& [field, text] : c.fields) Type(field, text);
        // Cleared after the typing, so that just the toasts caused by the button are compared.
        toasts_.clear();
        ASSERT_TRUE(Tap("BtnWithdraw"));
        Advance(0);
        if (c.toast) EXPECT_EQ(toasts_, std::vector<std::string>{c.toast});
        else EXPECT_TRUE(toasts_.empty()) << toasts_.front();
        auto* button = rt_->tree.Root()->FindInChildren("BtnWithdraw")->GetBehaviour<ui::Button>();
        // The button also shows that a refused attempt leaves the user free to correct the entry
        // and tap again.
        EXPECT_EQ(!button->Interactable(), c.sent) << "the button stays off after a request, until the next opening";
        if (c.sent) {
            // The fields were cleaned while typed; the request takes them as they are then.
            EXPECT_EQ(d->withdrawAmountReqModel.Type, "BANK");
            EXPECT_EQ(d->withdrawAmountReqModel.AccountNumber, "12345678");
            EXPECT_EQ(d->withdrawAmountReqModel.IfscCode, "SBIN0001234");
            EXPECT_EQ(d->withdrawAmountReqModel.Amount, "200");
            // The request carries details of the chosen method alone, so the UPI field stays empty
            // for a bank withdrawal.
            EXPECT_EQ(d->withdrawAmountReqModel.Upi, "");
            auto* confirm = rt_->tree.Root()->FindInChildren("InputFieldConfirmAccountNumber")->GetBehaviour<ui::InputField>();
            EXPECT_EQ(confirm->GetText(), "12345678") << "the confirm field keeps its text";
            auto* account = rt_->tree.Root()->FindInChildren("InputFieldAccountNumber")->GetBehaviour<ui::InputField>();
            // Sending empties the account number, in contrast to the confirm field just above.
            EXPECT_EQ(account->GetText(), "");
        }
        d->HideNow();
    }
}

// Takes one form through three states: no record yet, a rejected record, and a status that locks
// it. The records go straight to ApplyKycState in place of a reply, and the pictures to LoadImage
// in place of the device's picker.
TEST_F(WalletTest, the_kyc_form_asks_for_the_details_and_for_documents_picked_on_this_device) {
    EnterLobby();
    auto* kyc = Dialog<KycDialogController>("KycDialog");
    kyc->InitDialog();
    Advance(1);
    kyc->ApplyKycState(KycModel{});  // no record yet: an empty, editable form
    toasts_.clear();
    ASSERT_TRUE(Tap("BtnSubmit"));
    EXPECT_EQ(toasts_, std::vector<std::string>{"Please fill the details!"});

    Picture picture;
    picture.width = 960;
    picture.height = 640;
    // Four bytes for each pixel, all of the same value. The second picture uses 40 instead of 200,
    // so that its encoded form is sure to differ.
    picture.rgba.assign(960 * 640 * 4, 200);
    Type("InputFieldFullName", "Ravi Kumar");
    Type("InputFieldShippingAddress", "4 Hill Street");
    for (UploadType type : {UploadType::PAN_CARD, UploadType::ADHAAR_CARD_FRONT}) {
        // LoadImage has no parameter for the document; it files the picture under this type, which
        // must therefore be set first.
        kyc->uploadType = type;
        kyc->LoadImage(picture);
    }
    EXPECT_FALSE(kyc->kycModel.PanCard.empty());
    EXPECT_TRUE(IsShown("ImgPanCard") && IsShown("ImgAdhaarCardFront"));
    // The back of the Aadhaar card is not part of the first check, but of the second.
    toasts_.clear();
    ASSERT_TRUE(Tap("BtnSubmit"));
    EXPECT_EQ(toasts_, std::vector<std::string>{"Please upload document again!"});
    // A refused submission must not cost the user the pictures already picked.
    EXPECT_TRUE(IsShown("ImgPanCard") && IsShown("ImgAdhaarCardFront"));
    EXPECT_FALSE(IsShown("ImgAdhaarCardBack"));
    // Picking again replaces the picture (scaled to 480 pixels high before it is sent).
    const std::string before = kyc->kycModel.PanCard;
    picture.rgba.assign(960 * 640 * 4, 40);
    kyc->uploadType = UploadType::PAN_CARD;
    kyc->LoadImage(picture);
    EXPECT_NE(kyc->kycModel.PanCard, before);
    // ImageBytes holds the picture loaded last. Scaling 640 down to 480 is a factor of 0.75, which
    // takes the width from 960 to 720 and keeps the proportions.
    auto decoded = DecodePicture(kyc->ImageBytes);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->height, 480);
    EXPECT_EQ(decoded->width, 720);

    // A rejected record: shown with its status, editable; the shown documents were not picked.
    kyc->HideNow();
    kyc->InitDialog();
    Advance(1);
    // The last member is the status word, and it also names the picture: "rejected" leads to the
    // sprite KycStatus/rejected.
    kyc->ApplyKycState({"5021", "Ravi Kumar", "4 Hill Street", "", "", "", "rejected"});
    EXPECT_TRUE(IsShown("ImgKycStatus"));
    EXPECT_EQ(rt_->tree.FindShown("ImgKycStatus")->GetBehaviour<ui::Image>()->Sprite(), "KycStatus/rejected");
    EXPECT_TRUE(rt_->tree.FindShown("BtnSubmit")->GetBehaviour<ui::Button>()->Interactable());
    toasts_.clear();
    ASSERT_TRUE(Tap("BtnSubmit"));
    // Name and address are filled from the record, so the first check on the details passes. The
    // pictures picked before the dialog was closed no longer count, and the submission stops at
    // the documents.
    EXPECT_EQ(toasts_, std::vector<std::string>{"Please upload document again!"});
    for (const char* preview : {"ImgPanCard", "ImgAdhaarCardFront", "ImgAdhaarCardBack"}) EXPECT_FALSE(IsShown(preview));

    // Pending or approved: read-only; a status word without a picture leaves the image empty.
    kyc->ApplyKycState({"5021", "Ravi Kumar", "4 Hill Street", "", "", "", "on hold"});
    // "on hold" is neither of the usual words, yet it locks the form: the buttons for submitting
    // and for uploading both go off.
    EXPECT_FALSE(rt_->tree.FindShown("BtnSubmit")->GetBehaviour<ui::Button>()->Interactable());
    EXPECT_FALSE(rt_->tree.FindShown("BtnUploadPanCard")->GetBehaviour<ui::Button>()->Interactable());
    EXPECT_TRUE(IsShown("ImgKycStatus"));
    EXPECT_EQ(rt_->tree.FindShown("ImgKycStatus")->GetBehaviour<ui::Image>()->Sprite(), "");
}

TEST_F(WalletTest, history_rows_show_their_state_and_only_a_pending_one_can_be_cancelled) {
    EnterLobby();
    auto* history = Dialog<WithdrawlHistoryDialogController>("WithdrawlHistoryDialog");
    history->InitDialog();
    Advance(1);
    // An empty reply shows the notice, and the next list with rows has to take it away again.
    history->PopulateList({});
    EXPECT_TRUE(IsShown("TxtNoDataFound"));
    // The id becomes part of the row's node name, ItemWithdrawHistory7, which is how the checks
    // below tell the two rows apart.
    WithdrawHistoryModel pending{7, "Withdrawal (UPI)", "200", "", "", "Pending", "", "Fee Rs. 5", "UPI", "2026-12-26 10:00:00", ""};
    // A copy that differs in id, state and approval date, so a difference between the two rows can
    // come from nothing else.
    WithdrawHistoryModel approved = pending;
    approved.Id = 6;
    approved.Action = "approved";
    approved.ApprvdOn = "2026-12-26 11:00:00";
    history->PopulateList({pending, approved});
    Advance(0);
    EXPECT_FALSE(IsShown("TxtNoDataFound"));
    EXPECT_TRUE(IsShown("ItemWithdrawHistory7/BtnCancel"));
    EXPECT_FALSE(IsShown("ItemWithdrawHistory6/BtnCancel"));
    // The approval line is shown just in the row that has such a date; the pending one leaves it
    // empty.
    EXPECT_FALSE(IsShown("ItemWithdrawHistory7/TxtApprovedDate"));
    EXPECT_EQ(TextOf("ItemWithdrawHistory6/TxtApprovedDate"), "Approved On: 2026-12-26 11:00:00");
    EXPECT_EQ(TextOf("ItemWithdrawHistory7/TxtAction"), "Status: Pending");
    EXPECT_EQ(TextOf("ItemWithdrawHistory7/TxtRemark"), "Remark: Fee Rs. 5");
    EXPECT_EQ(TextOf("ItemWithdrawHistory7/TxtRequestedDate"), "Requested On: 2026-12-26 10:00:00");
}

// Claims the same gift twice, with one obstacle at a time: first the missing KYC with enough
// coins, then too few coins with the KYC done.
TEST_F(WalletTest, a_gift_claim_without_kyc_opens_the_kyc_form_and_without_coins_shows_the_toast) {
    PreferenceManager::SetGiftList({{"1", "T-shirt", "", "500"}});
    // 900 coins cover the cost of 500, so the KYC form can open for no other reason than the
    // missing KYC.
    EnterLobby(true, /*kyc=*/false, /*coins=*/900);
    ASSERT_TRUE(Tap("BtnGifts"));
    Advance(1);
    ASSERT_TRUE(IsShown("ItemGift1"));
    EXPECT_EQ(TextOf("ItemGift1/TxtCost"), "500");
    ASSERT_TRUE(Tap("ItemGift1/BtnClaim"));
    Advance(1);
    EXPECT_TRUE(IsShown("KycDialog"));

    auto profile = *PreferenceManager::GetUserProfile();
    profile.IsKYC = true;
    // One coin below the cost of 500, the highest balance that must still be refused.
    profile.Coins = 499;  // the stored balance decides on the device
    ASSERT_TRUE(PreferenceManager::SetUserProfile(profile).ok());
    // Closes the form that the first claim opened, so that the second claim starts from the gift
    // list again.
    Dialog<KycDialogController>("KycDialog")->HideNow();
    toasts_.clear();
    ASSERT_TRUE(Tap("ItemGift1/BtnClaim"));
    EXPECT_EQ(toasts_, std::vector<std::string>{"Insufficient Balance!"});
    EXPECT_TRUE(IsShown("ItemGift1")) << "the row stays";
}

// With the money switch on, the lobby shows its three money buttons. The shop and the withdrawal
// dialog are then opened by their buttons, as a user would, and not through InitDialog.
TEST_F(WalletTest, the_money_switch_shows_the_buttons_and_the_coin_button_opens_the_shop) {
    EnterLobby(true);
    for (const char* b : {"BtnWithdrawAmount", "BtnWithdrawHistory", "BtnGifts"}) EXPECT_TRUE(IsShown(b)) << b;
    ASSERT_TRUE(Tap("BtnAddCoin"));
    Advance(1);
    EXPECT_TRUE(IsShown("ShopDialog"));
    ASSERT_TRUE(Tap("ShopDialog/MainPanel/BtnClose"));
    Advance(1);
    EXPECT_FALSE(IsShown("ShopDialog"));
    ASSERT_TRUE(Tap("BtnWithdrawAmount"));
    Advance(1);
    EXPECT_TRUE(IsShown("WithdrawAmountDialog"));
    // OpenWithdraw was not used here, so no balance was handed to the dialog, and the charge in
    // the title is still 0.
    EXPECT_EQ(TextOf("TxtCharges"), "Withdrawal Fee (0)") << "no balance reply yet: no sign after the charge";
}

}  // namespace
}  // namespace ludo::testing
