#pragma once
// What a user is told about their own KYC record. The stored documents are private (operators
// see them through `ludo-server admin kyc`), so a reply never names them: its three document
// fields are empty, and the client shows its previews empty for a record under review.
#include <optional>
#include <string_view>

#include "core/wire/RpcWalletRecords.h"

namespace ludo::server {

// The reply for `stored` (none: the empty record of a user who has not submitted yet).
KycModel KycReplyOf(const std::optional<KycModel>& stored, std::string_view userId);

}  // namespace ludo::server
