#pragma once
// The operator's commands, `ludo-server admin ...`: they work on a data folder directly (its
// SQLite file; a running server may use it at the same time, SQLite orders the writers), print
// plain text for a person, and exit 0 on success, 1 when the audit found a difference or a
// command was refused, 2 for a command line that does not parse.
//
//   admin audit                         recompute every balance from the ledger
//   admin kyc list [--all]              pending KYC records (every record with --all), with the
//                                       paths of their private document files
//   admin kyc approve USER              approve a pending record (the user's IsKYC follows)
//   admin kyc reject USER REASON...     reject it; the user may submit again
//   admin withdrawals list [--all]      pending withdrawals and gift claims (all with --all)
//   admin withdrawals approve ID [REMARK...]
//   admin withdrawals reject ID REASON...   gives back what the request took, in one transaction
//
// Every command takes --data-dir DIR (or --config FILE naming the DataDir).
#include <ostream>
#include <string>
#include <vector>

namespace ludo::server {

// `args` are the words after "admin".
int RunAdminCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string AdminUsage();

}  // namespace ludo::server
