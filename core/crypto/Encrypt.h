#pragma once
// Encrypt: the process-wide message cipher that the hub envelope code calls by class name. The key
// is a setting, set once at start-up (see Keys.h for how the apps resolve it); code that needs a
// key of its own (the server, tests) uses a Cipher instance instead.
//
// Threading: every operation may be called from any thread; SetKey while other threads encrypt is
// safe (each call uses the key that was current when it started).
#include <string>
#include <string_view>

#include "core/Result.h"
#include "core/crypto/Cipher.h"

namespace ludo {

class Encrypt {
public:
    // Sets the process-wide key; an error (and the old key kept) unless it is exactly 32 bytes.
    static Result<void> SetKey(std::string key);
    static bool HasKey();

    // UTF-8 text -> AES-256-CBC -> Base64. An error only when no key has been set.
    static Result<std::string> ToEncrypt(std::string_view plainText);
    // Base64 -> AES-256-CBC -> UTF-8 text; every malformed input is an error value (Cipher::Decrypt).
    static Result<std::string> ToDecrypt(std::string_view cipherText);

    Encrypt() = delete;
};

}  // namespace ludo
