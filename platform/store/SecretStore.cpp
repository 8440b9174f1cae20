/*
 * Encrypts and authenticates short texts with OpenSSL's AES-256-GCM and wraps the result as
 * prefixed Base64. Sealing and unsealing both start by loading the key, which is then kept in
 * memory for the life of the object. Only sealing may create a key or set a damaged key file
 * aside; unsealing fails instead. The label is not stored in the sealed value, yet it is
 * authenticated, so the caller must pass the same one both times.
 */
#include "platform/store/SecretStore.h"

#include <cstring>
#include <memory>
#include <system_error>

#include <openssl/evp.h>

#include "core/crypto/Base64.h"
#include "core/crypto/Random.h"
#include "platform/store/AtomicFile.h"
#include "platform/time/Log.h"

namespace ludo {
namespace {

// Matches OpenSSL's default nonce length for GCM, so neither direction sets it explicitly.
// Changing it would need that extra call and would make stored values unreadable.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// Lets the smart pointer free the context on every return path, including failures midway through
// the cipher calls.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

SecretStore::SecretStore(std::filesystem::path keyFile) : keyFile_(std::move(keyFile)) {}

bool SecretStore::IsSealed(std::string_view stored) { return stored.starts_with(kSealedPrefix); }

Result<void> SecretStore::LoadKey(bool create) {
    if (key_) return {};
    // An empty path means the key lives in memory only, and it too is made by sealing, not by
    // unsealing.
    if (keyFile_.empty()) {
        if (!create) return MakeError("secret store: no key yet");
        auto fresh = RandomBytes(kKeySize);
        if (!fresh) return Error{fresh.error()};
        key_.emplace();
        std::memcpy(key_->data(), fresh->data(), kKeySize);
        return {};
    }
    // Making a key takes two rounds: the first creates the file, the second reads it back. The key
    // in use is thus always the one on disk, whoever created it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto read = ReadWholeFile(keyFile_);
        if (!read) return Error{read.error()};
        if (read->has_value()) {
            const std::string& bytes = **read;
            // Length is the only check on the key; wrong bytes of the right length show up later
            // as values that do not open.
            if (bytes.size() == kKeySize) {
                key_.emplace();
                std::memcpy(key_->data(), bytes.data(), kKeySize);
                return {};
            }
            // Unsealing leaves a damaged key file where it is, since a new key could not open the
            // old value anyway.
            if (!create) return MakeError("secret store: the key file " + keyFile_.string() + " is damaged");
            auto aside = SetAside(keyFile_);
            if (!aside) return Error{aside.error()};
            LogLine("secret store: damaged key file kept as " + aside->string() + "; a new key is made");
        } else if (!create) {
            return MakeError("secret store: no key file " + keyFile_.string());
        }
        std::error_code ec;
        if (auto folder = keyFile_.parent_path(); !folder.empty()) std::filesystem::create_directories(folder, ec);
        auto fresh = RandomBytes(kKeySize);
        if (!fresh) return Error{fresh.error()};
        auto made = CreateFileExclusive(keyFile_, *fresh, 0600);
        if (!made) return Error{made.error()};
        // Lost a race with another creator: loop once and read the winner's key.
    }
    // Reached when the second round also found no usable key.
    return MakeError("secret store: the key file " + keyFile_.string() + " keeps changing");
}

Result<std::string> SecretStore::Seal(std::string_view plainText, std::string_view label) {
    // These limits keep both lengths within int, which the OpenSSL calls take.
    if (plainText.size() > (1u << 30) || label.size() > (1u << 20)) return MakeError("secret store: value too large");
    LUDO_TRY(LoadKey(true));
    // GCM must not use the same nonce twice under one key, so each call draws a new one. Sealing
    // the same text twice therefore gives different results.
    auto nonce = RandomBytes(kNonceSize);
    if (!nonce) return Error{nonce.error()};

    std::string out = *nonce;
    // Makes room for nonce, cipher text and tag: a 4-byte text needs 12 + 4 + 16 = 32 bytes, with
    // the cipher text at 12 and the tag at 28. The pointer below is taken after this because
    // resizing may move the buffer.
    out.resize(kNonceSize + plainText.size() + kTagSize);
    auto* cipher = reinterpret_cast<unsigned char*>(out.data()) + kNonceSize;
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0, tail = 0;
    // The order matters: key and nonce, then the label, then the text, then finish, and only then
    // can the tag be read. A null output buffer marks the label as authenticated but not
    // encrypted.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_->data(), Bytes(*nonce)) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, Bytes(label), static_cast<int>(label.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), cipher, &len, Bytes(plainText), static_cast<int>(plainText.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), cipher + len, &tail) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + plainText.size()) == 1;
    if (!ok) return MakeError("secret store: encryption failed");
    return std::string(kSealedPrefix) + Base64Encode(out);
}

Result<std::string> SecretStore::Unseal(std::string_view sealedText, std::string_view label) {
    if (!IsSealed(sealedText)) return MakeError("secret store: the value is not sealed");
    LUDO_TRY(LoadKey(false));
    auto raw = Base64Decode(sealedText.substr(kSealedPrefix.size()));
    if (!raw) return MakeError("secret store: damaged sealed value");
    // Guards the subtraction below from wrapping. Exactly 28 bytes is valid and stands for an
    // empty text.
    if (raw->size() < static_cast<size_t>(kNonceSize + kTagSize)) return MakeError("secret store: sealed value too short");

    std::string_view all = *raw;
    auto nonce = all.substr(0, kNonceSize);
    auto cipher = all.substr(kNonceSize, all.size() - kNonceSize - kTagSize);
    // Copied because the control call that sets the tag takes a non-const pointer.
    std::string tag(all.substr(all.size() - kTagSize));
    std::string plain(cipher.size(), '\0');
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0, tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // The same order as in Seal, except that the expected tag is set before the final call, which
    // compares it.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_->data(), Bytes(nonce)) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(label), static_cast<int>(label.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), out, &len, Bytes(cipher), static_cast<int>(cipher.size())) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), out + len, &tail) == 1;
    // The buffer already holds decrypted bytes before the tag is checked, so `plain` must not be
    // returned or used unless every step succeeded.
    if (!ok) return MakeError("secret store: the sealed value does not open (other key or label, or altered)");
    return plain;
}

}  // namespace ludo
