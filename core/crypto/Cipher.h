#pragma once
// Cipher: the message cipher of the hub, AES-256-CBC with PKCS#7 padding, a fixed initialisation
// vector of 16 zero bytes, and the cipher bytes carried as standard Base64 text. The fixed IV is
// what the other side expects: equal plain texts give equal cipher texts.
//
// Not for: anything that needs confidentiality against an observer who can compare messages, or
// integrity (there is no MAC; a tampered message is caught only when it no longer decrypts).
//
// Threading: a Cipher is immutable after creation and may be shared by any number of threads.
// The OpenSSL contexts are per thread (reused across calls, so a call does not allocate one).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace ludo {

class Cipher {
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kBlockSize = 16;

    // A cipher for a key of exactly 32 bytes (the UTF-8 bytes of a 32-character ASCII setting).
    static Result<Cipher> Create(std::string_view key);

    // Plain text bytes -> AES -> Base64 text. Cannot fail on any input a message can hold; it
    // throws only for a text of 2 GiB or more or a broken OpenSSL install.
    std::string Encrypt(std::string_view plainText) const;

    // Base64 text -> AES -> UTF-8 text. Errors: not Base64, a byte count that is not a positive
    // multiple of 16, bad padding (also the usual sign of a wrong key), or bytes that are not UTF-8.
    Result<std::string> Decrypt(std::string_view cipherText) const;

private:
    explicit Cipher(std::string_view key);

    std::array<unsigned char, kKeySize> key_{};
    // Identifies this key to the per-thread contexts, which keep the key schedule of the last
    // key they were set up with; copies share it because they hold the same key.
    std::uint64_t keyId_ = 0;
};

}  // namespace ludo
