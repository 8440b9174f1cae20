#pragma once
// SecretStore: seals short texts (records holding a PIN) so that they are never kept in clear on
// disk. AES-256-GCM under a random 32-byte key kept in its own file, owner-only (0600), in the
// data folder; the key file is created on the first Seal. A sealed text is
// "sealed1:" + Base64(nonce 12 | cipher text | tag 16), so any other stored text (a clear record
// written by an older build) is told apart by its missing prefix.
//
// Each value is bound to a label (the preference key it is stored under): a sealed value copied
// to another key does not open. A damaged key file is moved aside as "<file>.corrupt" and a new
// key made on the next Seal; values sealed under the old key then no longer open (they read as
// absent), and nothing is overwritten.
// Not for: protection against someone who can read the key file (same folder, same user).
// Main thread only.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace ludo {

class SecretStore {
public:
    static constexpr std::string_view kSealedPrefix = "sealed1:";
    static constexpr std::size_t kKeySize = 32;

    explicit SecretStore(std::filesystem::path keyFile);
    // A store whose key lives in memory only (made on the first Seal): its sealed values open in
    // this process only. For code running without a data folder.
    static SecretStore InMemory() { return SecretStore(std::filesystem::path{}); }

    // True when `stored` has the sealed form's prefix (it may still fail to open).
    static bool IsSealed(std::string_view stored);

    // The sealed form of `plainText`; makes the key file when there is none.
    Result<std::string> Seal(std::string_view plainText, std::string_view label);
    // The clear text of a sealed value; an error for a value that is not sealed, was sealed under
    // another key or label, or was altered, and when there is no key file.
    Result<std::string> Unseal(std::string_view sealedText, std::string_view label);

    const std::filesystem::path& KeyFile() const { return keyFile_; }

private:
    // Loads the key file, making it first when `create` and it is missing or damaged.
    Result<void> LoadKey(bool create);

    std::filesystem::path keyFile_;
    std::optional<std::array<unsigned char, kKeySize>> key_;
};

}  // namespace ludo
