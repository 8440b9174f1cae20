/*
 * Turns PINs, codes and credentials into salted, self-describing text and checks candidates
 * against it. The hashing calls draw a fresh salt and join scheme, parameters, salt and digest
 * with '$'; the verifying calls split that text, recompute the digest with the stored salt and
 * compare. Stored text that does not parse counts as a mismatch, not as an error. Failure of the
 * random source is reported as an Error, so no secret is made without it.
 */
#include "server/rpc/Secrets.h"

#include <charconv>
#include <vector>

#include <openssl/evp.h>

#include "core/crypto/Hash.h"
#include "core/crypto/Random.h"

namespace ludo::server {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kPinHashBytes = 32;
constexpr int kMaxIterations = 10'000'000;  // a corrupted row must not stall a sign-in for minutes

// Keeps empty fields and yields at least one part: "a$$b" gives "a", "" and "b". The callers'
// exact part counts rely on this. The views point into the given text.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::string Pbkdf2(std::string_view pin, std::string_view salt, int iterations) {
    std::string out(kPinHashBytes, '\0');
    PKCS5_PBKDF2_HMAC(pin.data(), static_cast<int>(pin.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                      static_cast<int>(salt.size()), iterations, EVP_sha256(), kPinHashBytes,
                      reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

std::string BoundDigest(std::string_view salt, std::initializer_list<std::string_view> parts) {
    std::string message(salt);
    // Each part is preceded by its byte length, so ("ab", "c") adds "2:ab1:c" after the salt and
    // ("a", "bc") adds "1:a2:bc". Order matters too: verify with the parts in the order they were
    // hashed.
    for (auto part : parts) {
        message += std::to_string(part.size());
        message += ':';
        message += part;
    }
    return Sha256(message);
}

}  // namespace

Result<std::string> HashPin(std::string_view pin, int iterations) {
    auto salt = RandomBytes(kSaltBytes);
    if (!salt) return Error{salt.error()};
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + HexEncode(*salt) + "$" +
           HexEncode(Pbkdf2(pin, *salt, iterations));
}

bool VerifyPin(std::string_view pin, std::string_view stored) {
    auto parts = Split(stored, '$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
    int iterations = 0;
    auto [p, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // The number must fill its whole field: "1000x" parses as 1000 but stops early and is refused.
    if (ec != std::errc() || p != parts[1].data() + parts[1].size() || iterations < 1 || iterations > kMaxIterations)
        return false;
    auto salt = HexDecode(parts[2]);
    auto expected = HexDecode(parts[3]);
    if (!salt || !expected) return false;
    // The comparison's time does not depend on where the digests first differ.
    return ConstantTimeEquals(Pbkdf2(pin, *salt, iterations), *expected);
}

Result<std::string> HashBound(std::initializer_list<std::string_view> parts) {
    auto salt = RandomBytes(kSaltBytes);
    if (!salt) return Error{salt.error()};
    return "sha256$" + HexEncode(*salt) + "$" + HexEncode(BoundDigest(*salt, parts));
}

bool VerifyBound(std::initializer_list<std::string_view> parts, std::string_view stored) {
    auto fields = Split(stored, '$');
    if (fields.size() != 3 || fields[0] != "sha256") return false;
    auto salt = HexDecode(fields[1]);
    auto expected = HexDecode(fields[2]);
    if (!salt || !expected) return false;
    return ConstantTimeEquals(BoundDigest(*salt, parts), *expected);
}

Result<std::string> NewNumericCode(int digits) {
    std::string code;
    // Drawing each digit separately gives all ten values the same chance in every place, including
    // the first.
    for (int i = 0; i < digits; ++i) {
        auto d = RandomBelow(10);
        if (!d) return Error{d.error()};
        code += static_cast<char>('0' + *d);
    }
    return code;
}

Result<std::string> NewCredentialToken() { return RandomHex(16); }

}  // namespace ludo::server
