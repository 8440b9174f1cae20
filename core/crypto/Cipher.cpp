#include "core/crypto/Cipher.h"

#include <openssl/evp.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "core/crypto/Base64.h"
#include "core/text/Utf8.h"

namespace ludo {
namespace {

const EVP_CIPHER* Aes256Cbc() {
    // Fetched once for the process: an implicit fetch on every init costs a provider look-up.
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher;
}

constexpr unsigned char kZeroIv[Cipher::kBlockSize] = {};

std::atomic<std::uint64_t> gNextKeyId{1};

// One encrypt and one decrypt context per thread. Each remembers the key it was last set up
// with, so a repeated key only resets the IV and keeps the expanded key schedule.
struct ThreadCipherContexts {
    EVP_CIPHER_CTX* encrypt = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* decrypt = EVP_CIPHER_CTX_new();
    std::uint64_t encryptKeyId = 0;
    std::uint64_t decryptKeyId = 0;
    std::string buffer;  // the raw cipher bytes between AES and Base64

    ~ThreadCipherContexts() {
        EVP_CIPHER_CTX_free(encrypt);
        EVP_CIPHER_CTX_free(decrypt);
    }
};

// Keeps the per-thread buffer from holding on to the memory of one unusually large message.
void ReleaseIfLarge(std::string& buffer) {
    constexpr std::size_t kKeptCapacity = 64 * 1024;
    if (buffer.capacity() > kKeptCapacity) std::string().swap(buffer);
}

ThreadCipherContexts& Contexts() {
    thread_local ThreadCipherContexts contexts;
    return contexts;
}

// Sets up a context for one message. Returns false only when OpenSSL cannot (allocation).
bool Begin(EVP_CIPHER_CTX* ctx, std::uint64_t& ctxKeyId, std::uint64_t keyId, const unsigned char* key,
           int encrypting) {
    if (ctx == nullptr || Aes256Cbc() == nullptr) return false;
    if (ctxKeyId == keyId) {
        if (EVP_CipherInit_ex2(ctx, nullptr, nullptr, kZeroIv, encrypting, nullptr) == 1) return true;
    }
    ctxKeyId = 0;
    if (EVP_CipherInit_ex2(ctx, Aes256Cbc(), key, kZeroIv, encrypting, nullptr) != 1) return false;
    ctxKeyId = keyId;
    return true;
}

}  // namespace

Cipher::Cipher(std::string_view key) : keyId_(gNextKeyId.fetch_add(1, std::memory_order_relaxed)) {
    std::memcpy(key_.data(), key.data(), kKeySize);
}

Result<Cipher> Cipher::Create(std::string_view key) {
    if (key.size() != kKeySize) {
        // The key itself is a secret: only its length goes into the message.
        return MakeError("the AES key must be exactly 32 bytes, got " + std::to_string(key.size()));
    }
    return Cipher(key);
}

std::string Cipher::Encrypt(std::string_view plainText) const {
    // OpenSSL takes an int length; no message comes near this, so reaching it is a caller's bug.
    if (plainText.size() > static_cast<std::size_t>(INT32_MAX - static_cast<int>(kBlockSize))) {
        throw std::length_error("Cipher::Encrypt: plain text of 2 GiB or more");
    }
    ThreadCipherContexts& contexts = Contexts();
    // With a valid key OpenSSL fails here only when it cannot allocate or its default provider is
    // missing (a broken install); neither is a bad input, and nothing sensible can go on.
    if (!Begin(contexts.encrypt, contexts.encryptKeyId, keyId_, key_.data(), 1)) {
        throw std::runtime_error("AES-256-CBC is not available from OpenSSL");
    }

    std::string& bytes = contexts.buffer;
    bytes.resize((plainText.size() / kBlockSize + 1) * kBlockSize);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    int written = 0;
    int finalWritten = 0;
    if (EVP_EncryptUpdate(contexts.encrypt, out, &written, reinterpret_cast<const unsigned char*>(plainText.data()),
                          static_cast<int>(plainText.size())) != 1 ||
        EVP_EncryptFinal_ex(contexts.encrypt, out + written, &finalWritten) != 1) {
        contexts.encryptKeyId = 0;
        throw std::runtime_error("AES-256-CBC encryption failed inside OpenSSL");
    }
    bytes.resize(static_cast<std::size_t>(written + finalWritten));
    std::string text = Base64Encode(bytes);
    ReleaseIfLarge(bytes);
    return text;
}

Result<std::string> Cipher::Decrypt(std::string_view cipherText) const {
    ThreadCipherContexts& contexts = Contexts();
    std::string& bytes = contexts.buffer;
    struct ReleaseOnExit {
        std::string& buffer;
        ~ReleaseOnExit() { ReleaseIfLarge(buffer); }
    } release{bytes};
    if (!Base64DecodeInto(cipherText, bytes)) return MakeError("cipher text is not valid Base64");
    if (bytes.empty() || bytes.size() % kBlockSize != 0) {
        return MakeError("cipher text has " + std::to_string(bytes.size()) +
                         " bytes, not a positive multiple of 16");
    }
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX - static_cast<int>(kBlockSize))) {
        return MakeError("cipher text is too long");
    }
    if (!Begin(contexts.decrypt, contexts.decryptKeyId, keyId_, key_.data(), 0)) {
        return MakeError("the AES cipher is not available");
    }

    std::string plain(bytes.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int written = 0;
    int finalWritten = 0;
    if (EVP_DecryptUpdate(contexts.decrypt, out, &written, reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size())) != 1) {
        contexts.decryptKeyId = 0;
        return MakeError("cipher text does not decrypt");
    }
    if (EVP_DecryptFinal_ex(contexts.decrypt, out + written, &finalWritten) != 1) {
        return MakeError("cipher text has bad padding (damaged, or made with another key)");
    }
    plain.resize(static_cast<std::size_t>(written + finalWritten));
    // A wrong key passes the padding check about once in 256 messages; the UTF-8 check catches
    // nearly all of those, so garbage does not reach the JSON reader.
    if (!IsValidUtf8(plain)) return MakeError("decrypted bytes are not UTF-8 text");
    return plain;
}

}  // namespace ludo
