/*
 * Wraps OpenSSL's one-shot digest and HMAC calls and converts raw bytes to hex text and back. The
 * named hashes differ just in the algorithm passed to one helper, and the hex forms run the raw
 * result through HexEncode. A failure inside OpenSSL is thrown, while malformed hex comes back as
 * an error value.
 */
#include "core/crypto/Hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace ludo {
namespace {

std::string Digest(std::string_view bytes, const EVP_MD* md) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Fails only when OpenSSL cannot allocate or lacks its default provider: not a bad input.
    if (EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr) != 1) {
        throw std::runtime_error("message digest failed inside OpenSSL");
    }
    // The explicit length matters: the digest may contain zero bytes, and it fills only part of
    // the buffer (16 bytes for MD5, 32 for SHA-256).
    return std::string(reinterpret_cast<const char*>(out), length);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string HexEncode(std::string_view bytes, HexCase letterCase) {
    const char* digits = letterCase == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A plain char may be negative, and its shifted value would then index before the digit
        // table. Byte 0xAF gives digits[10] and digits[15], "af".
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[2 * i] = digits[b >> 4];
        out[2 * i + 1] = digits[b & 15];
    }
    return out;
}

Result<std::string> HexDecode(std::string_view hex) {
    if (hex.size() % 2 != 0) return MakeError("hex text has an odd length");
    std::string out(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return MakeError("hex text has a character that is not a hex digit");
        // "41" gives 4 * 16 + 1 = 65, the byte 'A'. The even-length check above keeps the index 2
        // * i + 1 inside the text.
        out[i] = static_cast<char>(high * 16 + low);
    }
    return out;
}

std::string Md5Hex(std::string_view text) { return HexEncode(Digest(text, EVP_md5()), HexCase::Upper); }

std::string Sha256(std::string_view bytes) { return Digest(bytes, EVP_sha256()); }

std::string Sha256Hex(std::string_view bytes) { return HexEncode(Sha256(bytes)); }

std::string HmacSha256(std::string_view key, std::string_view message) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA256 failed inside OpenSSL");
    }
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::string HmacSha256Hex(std::string_view key, std::string_view message) {
    return HexEncode(HmacSha256(key, message));
}

// The sizes must be compared first, because CRYPTO_memcmp reads a.size() bytes from both sides.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // The length is not secret (hex digests and codes have fixed lengths).
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace ludo
