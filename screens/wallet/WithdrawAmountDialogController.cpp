// The withdrawal dialog: the balance split into deposit, winnings and bonus, a payout method
// (Paytm, UPI or bank), the fee lines computed as the amount is typed, the client's checks and
// the request. Only the winnings can be withdrawn; the server decides the final charge.
#include <algorithm>
#include <cstdlib>

#include "app/AudioManager.h"
#include "app/PreferenceManager.h"
#include "core/text/Extensions.h"
#include "core/text/Format.h"
#include "net/RpcController.h"
#include "screens/ScreenActions.h"
#include "screens/wallet/WalletDialogs.h"

namespace ludo {

using ExtensionsLibrary::Extensions;
using screen_actions::ListenWhileShown;
using screen_actions::Toast;

namespace {

// Strips spaces, tabs and line ends from both ends and keeps those inside. Text made only of such
// characters gives an empty string.
std::string Trim(std::string_view text) {
    const auto b = text.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(b, e - b + 1));
}

// A missing field reads as empty, so the callers' checks for an empty text cover it too.
std::string TextOf(const ui::InputField* field) { return field ? field->GetText() : std::string(); }

void SetText(ui::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

// The amount field's value in single precision; nothing for text that is not a number.
std::optional<float> ParseAmount(const std::string& text) {
    const std::string t = Trim(text);
    // Needed before strtof: with no characters to read, the end pointer would equal the end of the
    // text and the check below would accept it as 0.
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(t.c_str(), &end);
    // The whole text must be consumed: "12.5" gives 12.5, while "12a" stops at the letter and
    // gives nothing.
    if (end != t.c_str() + t.size()) return std::nullopt;
    return value;
}

std::string Rupees(float value) { return "Rs. " + Extensions::ToNumberFormat(value, true, false); }

// The charge as the fee line shows it: the float's shortest decimal form.
std::string ChargeText(float charge) { return Extensions::ToNumberFormat(charge, false, false); }

std::string Plain(double value) { return Extensions::ToNumberFormat(value, false, false); }

}  // namespace

WithdrawAmountDialogController::WithdrawAmountDialogController(const Parts& parts)
    : WalletDialog(parts.mainPanel), parts_(parts) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

// Prepares the dialog with UPI chosen. The toggles are set without notify, so their listeners stay
// quiet and OnMethod runs once, from the direct call at the end. This is also where the button
// that WithdrawAmount switched off becomes usable again.
void WithdrawAmountDialogController::InitDialog() {
    if (auto* b = parts_.btnWithdraw) b->SetInteractable(true);
    DialogBase::InitDialog();
    if (auto* t = parts_.togglePaytm) t->SetIsOnWithoutNotify(false);
    if (auto* t = parts_.toggleBankAccount) t->SetIsOnWithoutNotify(false);
    if (auto* t = parts_.toggleUpi) t->SetIsOnWithoutNotify(true);
    OnMethod(WD_TYPE::UPI);
}

void WithdrawAmountDialogController::OnEnable() {
    // Callbacks hold this reference and test it, since a reply can arrive after the dialog is
    // gone.
    const ui::Ref<WithdrawAmountDialogController> self(this);
    auto* rpc = RpcController::Instance();
    if (rpc) {
        rpc->GetUserCoinBalance([self](const UserCoinBalanceResModel& balance) {
            if (self) self->OnBalance(balance);
        });
    }
    // Has to run before OnBalance does, because that fills in the payout fields which this clears.
    ResetFields();
    if (rpc) {
        // Wraps a remover so that it runs only while the same RpcController is still the current
        // instance. The events belong to that object, so after it has been replaced there is
        // nothing left to unsubscribe from and the old pointer must not be used.
        const auto guarded = [rpc](std::function<void()> remove) {
            return [rpc, remove = std::move(remove)] {
                if (RpcController::Instance() == rpc) remove();
            };
        };
        Keep(guarded(ListenWhileShown(rpc->EventWithdrawAmount, [](double) {})));
        // The toast is shown even if the dialog no longer exists; hiding it needs a live `self`.
        Keep(guarded(ListenWhileShown(rpc->EventWithdrawRequestResponse, [self](double) {
            Toast(kSent);
            if (self) self->HideDialog();
        })));
    }
    if (ui::Node* root = GetNode()) root->SetAsLastSibling();
    WalletDialog::OnEnable();
}

// Runs when the dialog is enabled and after a request has been handed over. Clearing without
// notify keeps the CleanField listeners from running for each field.
void WithdrawAmountDialogController::ResetFields() {
    // The confirm-account field keeps its text.
    for (ui::InputField* f : {parts_.inputFieldAmount, parts_.inputFieldPaytm, parts_.inputFieldUPI,
                              parts_.inputFieldName, parts_.inputFieldAccountNumber, parts_.inputFieldIFSC})
        if (f) f->SetTextWithoutNotify("");
}

void WithdrawAmountDialogController::OnBalance(const UserCoinBalanceResModel& balance) {
    // Stored first because SetWithdrawalCharge, called further down, reads the rates from it.
    UserInfo = balance;
    SetText(parts_.txtDepositAmount, Plain(balance.DepositeCoin));
    SetText(parts_.txtWinAmount, Plain(balance.WinCoin));
    SetText(parts_.txtBonusAmount, Plain(balance.BonusCoin));
    // With deposit 100, winnings 50 and bonus 20, the total shows 150.
    SetText(parts_.txtTotalAmount, Plain(balance.DepositeCoin + balance.WinCoin));  // bonus excluded
    // This limit is what OnWithdraw compares the amount with, so the deposit counts in the total
    // shown but not in what can be taken out.
    withdrawableAmt = balance.WinCoin;
    minWithdrawal = balance.MinWithdraw;
    SetWithdrawalCharge();
    // If the text cannot be formatted, the title keeps what it had.
    if (auto title = Format("Amount(Min {0} - Max {1})", balance.MinWithdraw, balance.MaxWithdraw))
        SetText(parts_.txtInputFieldAmountTitle, *title);
    const auto& d = balance.AccountDetail;
    // The saved account number goes into both the number and the confirm field, so a user who
    // edits neither passes the comparison in OnWithdraw. Editing just one of them makes it fail.
    const std::pair<ui::InputField*, const std::string*> prefill[] = {
        {parts_.inputFieldName, &d.AccountHolderName},     {parts_.inputFieldAccountNumber, &d.AccountNumber},
        {parts_.inputFieldConfirmAccountNumber, &d.AccountNumber}, {parts_.inputFieldIFSC, &d.IfscCode},
        {parts_.inputFieldUPI, &d.Upi},                    {parts_.inputFieldPaytm, &d.PaytmNo}};
    for (const auto& [field, value] : prefill)
        if (field) field->SetTextWithoutNotify(*value);
}

// Picks the rate of the chosen method, shows it in the fee caption and stores it for the two
// places that compute a fee. It must run again whenever the method or the balance reply changes,
// which is why OnMethod and OnBalance both call it.
void WithdrawAmountDialogController::SetWithdrawalCharge() {
    float charge = 0;
    bool fixed = false;
    if (UserInfo) {
        switch (withdrawType) {
            case WD_TYPE::PAYTM: charge = static_cast<float>(UserInfo->WithdrawChargePaytm), fixed = UserInfo->IsPaytmFixed; break;
            case WD_TYPE::UPI: charge = static_cast<float>(UserInfo->WithdrawChargeUpi), fixed = UserInfo->IsUpiFixed; break;
            case WD_TYPE::BANK: charge = static_cast<float>(UserInfo->WithdrawChargeBank), fixed = UserInfo->IsBankFixed; break;
        }
    }
    // Without a balance reply the line shows no sign after the charge.
    const std::string sign = !UserInfo || fixed ? "" : "%";
    // A percentage rate of 2.5 reads "Withdrawal Fee (2.5%)", and a fixed charge of 5 reads
    // "Withdrawal Fee (5)".
    SetText(parts_.txtCharges, "Withdrawal Fee (" + ChargeText(charge) + sign + ")");
    withdrawalCharge = charge;
    IsFixed = fixed;
    for (ui::Text* line : {parts_.txtWithdrawalAmt, parts_.txtChargesAmt, parts_.txtTotalAmt}) SetText(line, "Rs. 0");
    // Recalculates only when an amount is present, since CalculateAmount treats an empty field as
    // below the minimum and would show its toast each time a method is chosen. The rate and
    // IsFixed are set above because that calculation uses them.
    if (!TextOf(parts_.inputFieldAmount).empty()) CalculateAmount();
}

// The fee is taken out of the typed amount, not added to it: 500 with a fee of 10 shows 490 to
// receive and 500 as total.
void WithdrawAmountDialogController::ShowAmountLines(float amount, float fee, const std::string& typed) {
    SetText(parts_.txtChargesAmt, Rupees(fee));
    SetText(parts_.txtWithdrawalAmt, Rupees(amount - fee));  // what is paid out
    // The total is formatted from the typed text and not from the float, which would hold
    // 123456789 as 123456792. If the text cannot be formatted, it is shown trimmed.
    auto total = Extensions::ToNumberFormat(std::string_view(Trim(typed)), true, false);
    SetText(parts_.txtTotalAmt, "Rs. " + (total ? *total : Trim(typed)));
}

void WithdrawAmountDialogController::CalculateAmount() {
    // Resetting the lines first means a refused amount leaves no figures from an earlier one.
    for (ui::Text* line : {parts_.txtWithdrawalAmt, parts_.txtChargesAmt, parts_.txtTotalAmt}) SetText(line, "Rs. 0");
    const std::string typed = TextOf(parts_.inputFieldAmount);
    const auto amount = ParseAmount(typed);
    // The minimum itself is accepted: with a minimum of 100, "100" passes, while "99" or text that
    // is no number brings the toast and clears the field.
    if (!amount || *amount < minWithdrawal) {
        if (auto message = Format("Min. withdrawal amount is {0}", minWithdrawal)) Toast(*message);
        if (auto* f = parts_.inputFieldAmount) f->SetTextWithoutNotify("");
        return;
    }
    // A rate of 2 percent on 500 gives 10; a fixed charge of 10 stays 10 for any amount.
    // OnWithdraw repeats this formula, so both must change together.
    const float fee = IsFixed ? withdrawalCharge : withdrawalCharge * *amount / 100.0f;
    ShowAmountLines(*amount, fee, typed);
}

// Shows the fields of one method and hides the rest, whose text is kept. The type is stored first
// because SetWithdrawalCharge picks the rate by it.
void WithdrawAmountDialogController::OnMethod(WD_TYPE type) {
    withdrawType = type;
    const bool paytm = type == WD_TYPE::PAYTM, upi = type == WD_TYPE::UPI, bank = type == WD_TYPE::BANK;
    const std::pair<ui::InputField*, bool> shown[] = {
        {parts_.inputFieldPaytm, paytm},      {parts_.inputFieldUPI, upi},
        {parts_.inputFieldName, bank},        {parts_.inputFieldAccountNumber, bank},
        {parts_.inputFieldConfirmAccountNumber, bank}, {parts_.inputFieldIFSC, bank}};
    for (const auto& [field, on] : shown)
        if (field) field->GetNode()->SetActive(on);
    SetWithdrawalCharge();
}

// Has two modes. With `upperCase` it trims the ends and raises the letters, so " abcd0" becomes
// "ABCD0"; without it, it drops every space, so "98 76" becomes "9876".
void WithdrawAmountDialogController::CleanField(ui::InputField* field, bool upperCase) {
    if (!field) return;
    const std::string& text = field->GetText();
    std::string clean;
    if (upperCase) {
        clean = Trim(text);
        // Taking the character as unsigned matters, since toupper is undefined for negative values
        // other than EOF.
        std::transform(clean.begin(), clean.end(), clean.begin(), [](unsigned char c) { return std::toupper(c); });
    } else {
        for (char c : text)
            if (c != ' ') clean += c;
        clean = Trim(clean);
    }
    // Writes back only on a difference and without notify, so the change listener that called this
    // is not triggered again.
    if (clean != text) field->SetTextWithoutNotify(clean);
}

// Pairs each listener added here with a remover passed to Keep. The controls are held through
// Refs, because a remover may run after its control is gone.
void WithdrawAmountDialogController::BindButtons() {
    Bind(parts_.btnOff, [this] { HideDialog(); });
    Bind(parts_.btnClose, [this] { HideDialog(); });
    Bind(parts_.btnWithdraw, [this] { OnWithdraw(); });
    const std::pair<ui::Toggle*, WD_TYPE> methods[] = {
        {parts_.togglePaytm, WD_TYPE::PAYTM}, {parts_.toggleUpi, WD_TYPE::UPI}, {parts_.toggleBankAccount, WD_TYPE::BANK}};
    const ui::Ref<WithdrawAmountDialogController> self(this);
    for (const auto& [toggle, type] : methods) {
        if (!toggle) continue;
        const ui::Ref<ui::Toggle> ref(toggle);
        // `type = type` makes a copy under the same name, since a structured binding cannot be
        // captured directly before C++20. When the choice moves from one toggle to another, only
        // the one turning on calls OnMethod.
        const ListenerId id = toggle->onValueChanged.AddListener([self, type = type](bool on) {
            AudioManager::PlayClickSound();
            if (on && self) self->OnMethod(type);
        });
        Keep([ref, id] {
            if (ui::Toggle* t = ref.Get()) t->onValueChanged.RemoveListener(id);
        });
    }
    // This helper captures by reference because it is used only inside this function. The listener
    // it adds lives longer, so that one captures its values by copy.
    const auto cleanOnChange = [&](ui::InputField* field, bool upperCase) {
        if (!field) return;
        const ui::Ref<ui::InputField> ref(field);
        const ListenerId id = field->onValueChanged.AddListener([self, ref, upperCase](const std::string&) {
            if (self) self->CleanField(ref.Get(), upperCase);
        });
        Keep([ref, id] {
            if (ui::InputField* f = ref.Get()) f->onValueChanged.RemoveListener(id);
        });
    };
    cleanOnChange(parts_.inputFieldIFSC, true);
    for (ui::InputField* f : {parts_.inputFieldPaytm, parts_.inputFieldUPI, parts_.inputFieldAccountNumber,
                              parts_.inputFieldConfirmAccountNumber})
        cleanOnChange(f, false);
    if (ui::InputField* amount = parts_.inputFieldAmount) {
        const ui::Ref<ui::InputField> ref(amount);
        // Listens for the end of editing, not for each change: with a minimum of 100, the first
        // digit of 500 would already be refused and cleared.
        const ListenerId id = amount->onEndEdit.AddListener([self](const std::string&) {
            if (self) self->CalculateAmount();
        });
        Keep([ref, id] {
            if (ui::InputField* f = ref.Get()) f->onEndEdit.RemoveListener(id);
        });
    }
}

// Runs the checks in order and stops at the first that fails, so WithdrawAmount is reached only
// when the amount and the chosen method's fields pass. The lines are recomputed first, so they
// match the amount being checked.
void WithdrawAmountDialogController::OnWithdraw() {
    const std::string typed = TextOf(parts_.inputFieldAmount);
    if (typed.empty()) return Toast(kAllMandatory);
    const float amount = ParseAmount(typed).value_or(0);
    const float fee = IsFixed ? withdrawalCharge : withdrawalCharge * amount / 100.0f;
    ShowAmountLines(amount, fee, typed);
    // The amount already includes the fee, so it alone is compared: winnings of 500 allow 500, and
    // 501 is refused.
    if (amount > withdrawableAmt) return Toast(kInsufficient);
    switch (withdrawType) {
        case WD_TYPE::PAYTM: {
            const std::string number = Trim(TextOf(parts_.inputFieldPaytm));
            if (number.empty() || number.size() != 10) return Toast(kInvalidPaytm);
            break;
        }
        case WD_TYPE::UPI: {
            const std::string upi = TextOf(parts_.inputFieldUPI);
            if (upi.empty()) return;
            // Looks only for an '@': "name@bank" passes and "name" is refused.
            if (upi.find('@') == std::string::npos) return Toast(kInvalidUpi);
            break;
        }
        case WD_TYPE::BANK: {
            if (TextOf(parts_.inputFieldName).empty() || TextOf(parts_.inputFieldAccountNumber).empty() ||
                TextOf(parts_.inputFieldIFSC).empty())
                return;
            // Both numbers are trimmed before comparing, so spaces at the ends do not count as a
            // mismatch.
            if (Trim(TextOf(parts_.inputFieldAccountNumber)) != Trim(TextOf(parts_.inputFieldConfirmAccountNumber)))
                return Toast(kAccountMismatch);
            break;
        }
    }
    WithdrawAmount();
}

void WithdrawAmountDialogController::WithdrawAmount() {
    // Prevents a second tap from sending the same request again.
    if (auto* b = parts_.btnWithdraw) b->SetInteractable(false);  // until the next InitDialog
    WithdrawAmountReqModel r;
    r.UserId = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId;
    // Sent as the typed text without outer spaces, so it does not pass through the float used for
    // the fee.
    r.Amount = Trim(TextOf(parts_.inputFieldAmount));
    r.Type = std::string(json::EnumName(withdrawType));
    // Copies only the chosen method's details; text still held by the hidden fields of other
    // methods is left out of the request.
    switch (withdrawType) {
        case WD_TYPE::BANK:
            r.AccountHolderName = TextOf(parts_.inputFieldName);
            r.AccountNumber = TextOf(parts_.inputFieldAccountNumber);
            r.IfscCode = TextOf(parts_.inputFieldIFSC);
            break;
        case WD_TYPE::UPI: r.Upi = TextOf(parts_.inputFieldUPI); break;
        case WD_TYPE::PAYTM: r.PaytmNo = TextOf(parts_.inputFieldPaytm); break;
    }
    withdrawAmountReqModel = r;
    if (auto* rpc = RpcController::Instance()) rpc->WithdrawAmount(r);
    // Must come after the request is filled, because it clears the fields the values were read
    // from.
    ResetFields();
}

}  // namespace ludo
