#pragma once
// KycUploadTokens: binds a KYC form to its sender. The form travels over plain HTTP and names
// its user only by id, so the signed-in hub connection first asks for a token ("getkycuploadtoken")
// and the form carries it ("UploadToken"). A token belongs to one user, lives a few minutes and
// is used up by the one form it came for; only its hash is kept, in memory (a restart voids the
// tokens, and the app simply asks again).
//
// Threading: every method is safe from any thread (one mutex).
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/Result.h"

namespace ludo::server {

class KycUploadTokens {
public:
    static constexpr std::int64_t kLifetimeSeconds = 600;
    static constexpr size_t kMaxTokens = 10000;  // past this, expired ones are swept and then the oldest go

    // A fresh token for `userId`; an earlier one of the same user stops working.
    Result<std::string> Issue(std::string_view userId, std::int64_t now);
    // True for a live token of exactly `userId`, which is used up by this call.
    bool Take(std::string_view token, std::string_view userId, std::int64_t now);

private:
    struct Entry {
        std::string userId;
        std::int64_t expiresAt = 0;
    };
    void Sweep(std::int64_t now);  // with mutex_ held

    std::mutex mutex_;
    std::unordered_map<std::string, Entry> byHash_;        // token hash -> owner
    std::unordered_map<std::string, std::string> byUser_;  // user -> its live token hash
};

}  // namespace ludo::server
