#pragma once
// Request and reply records of the wallet RPCs: balance, withdrawals and their history, KYC
// documents and the shop's coin plans. Amounts are doubles in rupees; texts that the wire
// carries as text (`Amount`, `Cost`, `Price`) stay text.
#include <cstdint>
#include <string>

#include "core/json/Json.h"

namespace ludo {

// The user's saved payout details, part of the balance reply.
struct UserAccountDetail {
    std::string PaytmNo;
    std::string Upi;
    std::string AccountHolderName;
    std::string AccountNumber;
    std::string IfscCode;
};
LUDO_RECORD(UserAccountDetail, PaytmNo, Upi, AccountHolderName, AccountNumber, IfscCode)

// "getusercoinbalanceguid" reply (also the gift-claim reply). A charge whose fixed flag is true
// is an amount in rupees; otherwise it is a percentage of the amount withdrawn.
struct UserCoinBalanceResModel {
    std::string UserId;
    double Coins = 0;
    double DepositeCoin = 0;
    double WinCoin = 0;
    double BonusCoin = 0;
    double MaxWithdraw = 0;
    double MinWithdraw = 0;
    double WithdrawChargeBank = 0;
    bool IsBankFixed = false;
    double WithdrawChargeUpi = 0;
    bool IsUpiFixed = false;
    double WithdrawChargePaytm = 0;
    bool IsPaytmFixed = false;
    UserAccountDetail AccountDetail;
};
LUDO_RECORD(UserCoinBalanceResModel, UserId, Coins, DepositeCoin, WinCoin, BonusCoin, MaxWithdraw, MinWithdraw,
            WithdrawChargeBank, IsBankFixed, WithdrawChargeUpi, IsUpiFixed, WithdrawChargePaytm, IsPaytmFixed,
            AccountDetail)

// "withdrawamountguid" request. `Type` is the WD_TYPE member name ("PAYTM", "UPI", "BANK");
// only the payout fields of that method are filled; `Otp` is empty when no OTP step ran.
struct WithdrawAmountReqModel {
    std::string UserId;
    std::string Guid;
    std::string Type;
    std::string PaytmNo;
    std::string Upi;
    std::string AccountHolderName;
    std::string AccountNumber;
    std::string IfscCode;
    std::string Amount;  // decimal text, as typed
    std::string Otp;
};
LUDO_RECORD(WithdrawAmountReqModel, UserId, Guid, Type, PaytmNo, Upi, AccountHolderName, AccountNumber, IfscCode,
            Amount, Otp)

// "withdrawamountguid" reply: the new balance.
struct WithdrawAmountResModel {
    double Coins = 0;
};
LUDO_RECORD(WithdrawAmountResModel, Coins)

// One row of "withdrawallist" (a withdrawal or a gift claim), also the "withdrawcancel" reply.
// `Action` is the status word ("Approved", "Rejected", "Cancelled", ...); dates are texts as
// the server formats them.
struct WithdrawHistoryModel {
    std::int32_t Id = 0;
    std::string Name;
    std::string Cost;
    std::string Pic;
    std::string ShippingDetail;
    std::string Action;
    std::string ActionOn;
    std::string Remark;
    std::string TxnType;
    std::string ReqstdOn;
    std::string ApprvdOn;
};
LUDO_RECORD(WithdrawHistoryModel, Id, Name, Cost, Pic, ShippingDetail, Action, ActionOn, Remark, TxnType, ReqstdOn,
            ApprvdOn)

// The user's KYC record: "getkycdata" reply, the KYC form post and its reply. The three
// document fields are picture addresses in replies and Base64 JPEG texts when sent. An empty
// `KycStatus` means no record exists; "approved" and "rejected" (any case) are final words,
// anything else is under review.
struct KycModel {
    std::string UserId;
    std::string Name;
    std::string Address;
    std::string PanCard;
    std::string AdhaarCardFront;
    std::string AdhaarCardBack;
    std::string KycStatus;
};
LUDO_RECORD(KycModel, UserId, Name, Address, PanCard, AdhaarCardFront, AdhaarCardBack, KycStatus)

// Reply of "getkycuploadtoken": the one-use token the KYC form carries as "UploadToken".
struct KycUploadTokenModel {
    std::string Token;
};
LUDO_RECORD(KycUploadTokenModel, Token)

// One coin plan of "shopplanlist"; `PaymentUrl` opens in the in-app browser.
struct PlanModel {
    std::string Id;
    std::string PlanName;
    std::string Price;
    std::string Coin;
    std::string Descr;
    std::string PaymentUrl;
};
LUDO_RECORD(PlanModel, Id, PlanName, Price, Coin, Descr, PaymentUrl)

}  // namespace ludo
