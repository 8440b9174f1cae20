/*
 * Turns an operator's argument list into one audit, one KYC listing or decision, or one withdrawal
 * listing or decision against an existing store. RunAdminCommand has Parse separate options from
 * words, picks the group from the first word, checks that ludo.db exists and only then opens the
 * storage and hands it to Audit, Kyc or Withdrawals. No state outlives a run: the parsed Command
 * and the opened Storage are passed by reference, and what a handler returns becomes the result of
 * the run. The decisions themselves are made in Storage, and the handlers here translate its
 * errors and refusals into messages and exit codes.
 */
#include "server/admin/AdminCommands.h"

#include <chrono>
#include <filesystem>
#include <memory>

#include "server/ServerConfig.h"
#include "server/http/Uploads.h"
#include "server/rpc/RpcHandlers.h"
#include "server/rpc/Validation.h"
#include "server/storage/SqliteStorage.h"

namespace ludo::server {

namespace {

// RunAdminCommand returns these numbers and the header documents them, so changing one changes
// what a calling script sees.
constexpr int kOk = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

// One parsed command line. In words, index 0 is the group, 1 the verb, 2 the user or request id,
// and 3 onward a reason or remark; the handlers index by these positions.
struct Command {
    std::vector<std::string> words;  // without the options
    std::string dataDir;
    std::string configPath;
    bool all = false;
};

// Options may stand anywhere, even between the words of a reason: kyc reject 7 blurred --data-dir
// d photo leaves the words kyc, reject, 7, blurred, photo. A repeated option keeps its last value.
// On success dataDir is not empty, which RunAdminCommand relies on.
Result<Command> Parse(const std::vector<std::string>& args) {
    Command c;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--data-dir" || a == "--config") {
            // The next argument is taken as the value whatever it looks like, and the increment
            // below skips it so that it does not also land in words.
            if (i + 1 >= args.size()) return MakeError(a + " needs a value");
            (a == "--data-dir" ? c.dataDir : c.configPath) = args[++i];
        } else if (a == "--all") {
            c.all = true;
        } else if (a.rfind("--", 0) == 0) {
            // This also refuses a reason containing a separate word that starts with two dashes; a
            // word with a single dash is kept.
            return MakeError("unknown option " + a);
        } else {
            c.words.push_back(a);
        }
    }
    // An explicit --data-dir wins, and the configuration file is then not loaded, so an error in
    // it cannot stop the command.
    if (c.dataDir.empty() && !c.configPath.empty()) {
        ServerArguments arguments;
        arguments.ConfigPath = c.configPath;
        auto config = LoadServerConfig(arguments);
        if (!config) return Error{config.error()};
        c.dataDir = config->DataDir;
    }
    // Reached with neither option given, and also when the loaded configuration leaves DataDir
    // empty.
    if (c.dataDir.empty()) return MakeError("name the data folder with --data-dir DIR");
    return c;
}

// The words from `from` on, joined by spaces (a reason typed without quotes).
std::string Rest(const std::vector<std::string>& words, size_t from) {
    // With the words withdrawals, reject, 12, bank, closed and from = 3 the result is "bank
    // closed". When from is past the last word the loop does not run and the result is empty,
    // which is how an approval without a remark comes out.
    std::string text;
    for (size_t i = from; i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
    return Trimmed(text);
}

// Whole seconds of the system clock since its epoch, the time handed to Storage with a decision.
UnixSeconds Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// FormatTime may give an empty text; a dash then stands in, so that the column is not left blank.
std::string When(UnixSeconds t) {
    std::string text = rpc::FormatTime(t);
    return text.empty() ? "-" : text + " UTC";
}

// Prints one line for each differing balance and then a summary. A difference yields the same exit
// code as a failed read, so a script has to look at the text to tell them apart.
int Audit(Storage& storage, std::ostream& out) {
    auto report = storage.AuditBalances();
    if (!report) {
        out << "audit: the store could not be read: " << report.error() << "\n";
        return kRefused;
    }
    // The amount after "off by" is balance minus ledger: a balance of 5000 against a ledger sum of
    // 4800 is off by 200, and a negative figure means the balance is lower than its ledger rows
    // add up to.
    for (const auto& d : report->Differences)
        out << "difference: user " << d.UserId << " " << CoinKindName(d.Kind) << " balance Rs. " << PaiseText(d.Balance)
            << ", ledger adds up to Rs. " << PaiseText(d.Ledger) << " (off by Rs. " << PaiseText(d.Balance - d.Ledger)
            << ")\n";
    out << "audit: " << report->Users << " users, " << report->LedgerRows << " ledger rows, ";
    if (report->Differences.empty()) {
        out << "no difference\n";
        return kOk;
    }
    out << report->Differences.size() << (report->Differences.size() == 1 ? " difference\n" : " differences\n");
    return kRefused;
}

// Handles list, approve and reject. The word counts are checked before the matching index is read,
// so a short command line ends in the usage text instead of reading past the end of words.
int Kyc(Storage& storage, const Command& c, const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    const std::string verb = c.words.size() > 1 ? c.words[1] : "";
    if (verb == "list" && c.words.size() == 2) {
        // The argument asks for pending records only, hence the negation: --all turns it off.
        auto rows = storage.ListKycForReview(!c.all);
        if (!rows) {
            err << "kyc: " << rows.error() << "\n";
            return kRefused;
        }
        for (const auto& r : *rows) {
            out << "user " << r.Kyc.UserId << "  " << r.Kyc.KycStatus << "  submitted " << When(r.UpdatedAt) << "\n"
                << "  name:    " << r.Kyc.Name << "\n"
                << "  address: " << r.Kyc.Address << "\n";
            if (!r.Remark.empty()) out << "  remark:  " << r.Remark << "\n";
            // The pairs point into the current row rather than copying the names, so they are
            // valid only within this pass of the loop.
            const std::pair<const char*, const std::string*> documents[] = {
                {"PAN card", &r.Kyc.PanCard}, {"Aadhaar front", &r.Kyc.AdhaarCardFront}, {"Aadhaar back", &r.Kyc.AdhaarCardBack}};
            for (const auto& [label, name] : documents) {
                // A document that cannot be found is reported with its stored name and the listing
                // goes on, so one lost file does not hide the remaining records.
                auto file = FindStoredPicture(dataDir, kKycFolder, *name);
                out << "  " << label << ": " << (file ? file->string() : "(missing: " + *name + ")") << "\n";
            }
        }
        out << rows->size() << (c.all ? " KYC records\n" : " pending KYC records\n");
        return kOk;
    }
    // Approval takes exactly three words, so trailing text is a usage error, while a rejection
    // needs at least one word of reason after the user.
    const bool approve = verb == "approve" && c.words.size() == 3;
    const bool reject = verb == "reject" && c.words.size() >= 4;
    if (!approve && !reject) {
        err << AdminUsage();
        return kUsage;
    }
    const std::string& user = c.words[2];
    const std::string remark = reject ? Rest(c.words, 3) : "";
    auto done = storage.ReviewKyc(user, approve ? ReviewDecision::Approve : ReviewDecision::Reject, remark, Now());
    // Two levels of failure follow: no result at all means the storage failed, while a result with
    // a refusal means it worked but declined the decision.
    if (!done) {
        err << "kyc: " << done.error() << "\n";
        return kRefused;
    }
    if (done->refusal == StorageRefusal::NotFound) {
        err << "kyc: user " << user << " has no KYC record\n";
        return kRefused;
    }
    if (!done->accepted()) {
        err << "kyc: the record of user " << user << " is not pending\n";
        return kRefused;
    }
    out << "kyc: user " << user << " " << done->value.Kyc.KycStatus << (remark.empty() ? "" : " (" + remark + ")") << "\n";
    return kOk;
}

// Same shape as Kyc, except that an approval may also carry a remark.
int Withdrawals(Storage& storage, const Command& c, std::ostream& out, std::ostream& err) {
    const std::string verb = c.words.size() > 1 ? c.words[1] : "";
    if (verb == "list" && c.words.size() == 2) {
        auto rows = storage.ListWithdrawalsForReview(!c.all);
        if (!rows) {
            err << "withdrawals: " << rows.error() << "\n";
            return kRefused;
        }
        for (const auto& w : *rows) {
            out << "#" << w.Id << "  user " << w.UserId << "  " << w.Kind << "  " << w.Action << "  Rs. "
                << PaiseText(w.Amount);
            if (w.Fee > 0) out << " (fee Rs. " << PaiseText(w.Fee) << ")";
            out << "  " << w.Name << "  requested " << When(w.RequestedOn) << "\n";
            // The operator pays the amount less the fee: an amount of 10000 with a fee of 200
            // prints a payment of 9800.
            if (!w.PayoutDetail.empty())
                out << "  pay Rs. " << PaiseText(w.Amount - w.Fee) << " to " << w.PayoutDetail << "\n";
            if (!w.ShippingDetail.empty()) out << "  ship to: " << w.ShippingDetail << "\n";
            if (!w.Remark.empty()) out << "  remark:  " << w.Remark << "\n";
        }
        out << rows->size() << (c.all ? " requests\n" : " pending requests\n");
        return kOk;
    }
    const bool approve = verb == "approve" && c.words.size() >= 3;
    const bool reject = verb == "reject" && c.words.size() >= 4;
    // The first half must stay in front: it guarantees that words[2] exists before IsDigits reads
    // it. The limit of 18 digits keeps the number below the largest signed 64-bit value, which has
    // 19, so std::stoll cannot go out of range.
    if ((!approve && !reject) || !IsDigits(c.words[2], 1, 18)) {
        err << AdminUsage();
        return kUsage;
    }
    const std::int64_t id = std::stoll(c.words[2]);
    const std::string remark = Rest(c.words, 3);
    auto done = storage.DecideWithdrawal(id, approve ? ReviewDecision::Approve : ReviewDecision::Reject, remark, Now());
    if (!done) {
        err << "withdrawals: " << done.error() << "\n";
        return kRefused;
    }
    if (done->refusal == StorageRefusal::NotFound) {
        err << "withdrawals: no request #" << id << "\n";
        return kRefused;
    }
    if (!done->accepted()) {
        err << "withdrawals: request #" << id << " is not pending\n";
        return kRefused;
    }
    const auto& w = done->value.Withdrawal;
    // A rejection reports the full amount as given back, not the amount less the fee. The balance
    // printed comes from the user record returned with the decision, so no second query is needed.
    out << "withdrawals: #" << id << " " << w.Action << (reject ? ", Rs. " + PaiseText(w.Amount) + " given back" : "")
        << "; user " << w.UserId << " now has Rs. " << PaiseText(done->value.User.TotalCoins()) << "\n";
    return kOk;
}

}  // namespace

// Shown after a command line that cannot be used. Keep it in step with the word counts tested in
// Kyc and Withdrawals.
std::string AdminUsage() {
    return "usage: ludo-server admin COMMAND --data-dir DIR\n"
           "  audit                               recompute every balance from the ledger (exit 1 on a difference)\n"
           "  kyc list [--all]                    pending KYC records and their document files\n"
           "  kyc approve USER                    approve a pending KYC record\n"
           "  kyc reject USER REASON...           reject it (the user may submit again)\n"
           "  withdrawals list [--all]            pending withdrawals and gift claims\n"
           "  withdrawals approve ID [REMARK...]  mark a request paid\n"
           "  withdrawals reject ID REASON...     reject it and give the coins back\n";
}

// The group is checked before the disk is touched, so an unknown command is a usage error even
// when the folder is wrong. Verbs are checked later, by the handlers, once the store is open.
int RunAdminCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto command = Parse(args);
    if (!command) {
        err << "ludo-server admin: " << command.error() << "\n" << AdminUsage();
        return kUsage;
    }
    const Command& c = *command;
    const std::string group = c.words.empty() ? "" : c.words[0];
    if (group != "audit" && group != "kyc" && group != "withdrawals") {
        err << AdminUsage();
        return kUsage;
    }
    if (group == "audit" && c.words.size() != 1) {
        err << AdminUsage();
        return kUsage;
    }
    const std::filesystem::path dataDir = c.dataDir;
    // With an error code passed in, is_regular_file returns false for a missing or unreadable path
    // instead of throwing.
    std::error_code ec;
    // Never create a store here: a mistyped folder must not look like an empty, balanced one.
    if (!std::filesystem::is_regular_file(dataDir / "ludo.db", ec)) {
        err << "ludo-server admin: no database in " << dataDir.string() << "\n";
        return kRefused;
    }
    auto storage = SqliteStorage::Open(dataDir.string(), SeedData{});
    if (!storage) {
        err << "ludo-server admin: " << storage.error() << "\n";
        return kRefused;
    }
    // The result holds a pointer to the storage, hence the two dereferences. It is owned here and
    // stays open until the handler has returned.
    if (group == "audit") return Audit(**storage, out);
    if (group == "kyc") return Kyc(**storage, c, dataDir, out, err);
    return Withdrawals(**storage, c, out, err);
}

}  // namespace ludo::server
