/*
 * Issues single-use tokens and redeems them, using two maps that mirror each other: hash to owner
 * and expiry, and user to hash. Issue, Take and Sweep change both together under the lock, which
 * is what holds each user to one token.
 */
#include "server/rpc/KycUploadTokens.h"

#include <algorithm>

#include "core/crypto/Hash.h"
#include "core/crypto/Random.h"

namespace ludo::server {

Result<std::string> KycUploadTokens::Issue(std::string_view userId, std::int64_t now) {
    auto token = RandomHex(16);
    if (!token) return Error{token.error()};
    const std::string hash = Sha256Hex(*token);
    std::lock_guard lock(mutex_);
    if (byHash_.size() >= kMaxTokens) Sweep(now);
    const std::string user(userId);
    if (auto old = byUser_.find(user); old != byUser_.end()) byHash_.erase(old->second);
    byHash_[hash] = Entry{user, now + kLifetimeSeconds};
    byUser_[user] = hash;
    return token;
}

bool KycUploadTokens::Take(std::string_view token, std::string_view userId, std::int64_t now) {
    // The length must match the text that Issue gets from RandomHex(16).
    if (token.size() != 32 || userId.empty()) return false;
    const std::string hash = Sha256Hex(token);
    std::lock_guard lock(mutex_);
    auto it = byHash_.find(hash);
    if (it == byHash_.end()) return false;
    // Someone else's token stays where it is: naming the wrong user must not void it.
    if (it->second.userId != userId) return false;
    // A token issued at 1000 works up to 1599 and is refused at 1600; either way it is removed.
    const bool live = it->second.expiresAt > now;
    // Goes first, because the user id it reads lives in the entry erased next.
    byUser_.erase(it->second.userId);
    byHash_.erase(it);
    return live;
}

void KycUploadTokens::Sweep(std::int64_t now) {
    for (auto it = byHash_.begin(); it != byHash_.end();) {
        if (it->second.expiresAt <= now) {
            byUser_.erase(it->second.userId);
            it = byHash_.erase(it);
        } else {
            ++it;
        }
    }
    // Still full (a flood of live tokens, one per user at most): drop the ones closest to expiry.
    while (byHash_.size() >= kMaxTokens) {
        // A full scan per removal; it stops at 9999 entries, leaving room for the one Issue adds.
        auto oldest = std::min_element(byHash_.begin(), byHash_.end(),
                                       [](const auto& a, const auto& b) { return a.second.expiresAt < b.second.expiresAt; });
        byUser_.erase(oldest->second.userId);
        byHash_.erase(oldest);
    }
}

}  // namespace ludo::server
