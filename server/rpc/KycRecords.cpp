/*
 * Copies the stored record, or an empty one, sets its UserId and blanks the three document fields.
 */
#include "server/rpc/KycRecords.h"

namespace ludo::server {

KycModel KycReplyOf(const std::optional<KycModel>& stored, std::string_view userId) {
    KycModel reply = stored.value_or(KycModel{});
    reply.UserId = std::string(userId);
    reply.PanCard.clear();
    reply.AdhaarCardFront.clear();
    reply.AdhaarCardBack.clear();
    return reply;
}

}  // namespace ludo::server
