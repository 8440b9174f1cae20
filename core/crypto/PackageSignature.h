#pragma once
// Publisher signatures of installation packages (the self-update): the desktop build's stand-in
// for "signed with the same certificate as the running app". Ed25519 through OpenSSL EVP.
//
// A signed package is the package file with a 112-byte signature block appended, so one download
// carries both:
//
//   offset  size  field
//   0       N     the package as built (payload)
//   N       64    Ed25519 signature of the signed message below
//   N+64    32    key id: SHA-256 of the signer's raw 32-byte public key (tells "another key"
//                 apart from "damaged" in logs; not trusted, the signature decides)
//   N+96    8     N, unsigned big-endian
//   N+104   8     magic "LVPKSIG1"
//
//   signed message (48 bytes) = "LVPKSIG1" || N as 8 bytes big-endian || SHA-256(payload)
//
// Signing the digest rather than the whole file lets a verifier stream a package of any size.
// scripts/sign-package writes the same bytes with the openssl command line (Ed25519 signatures
// are deterministic, so both produce identical files).
//
// Keys are texts: a public key is a PEM "PUBLIC KEY" or the raw key as 64 hex digits; a private
// key is a PEM "PRIVATE KEY". Pure functions; safe from any thread.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace ludo {

// Development default only: the public half of scripts/dev-keys/package-signing-dev.pem, so a
// checkout can sign and install its own test packages. Release builds set their publisher's key
// (the client setting "PackagePublicKey"), and release packages are signed with a private key
// that never enters the repository.
inline constexpr std::string_view kDevelopmentPackagePublicKey =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEA3XrEjqceSt7wO479L6IEhFzoQitmuPtGVnqR/yqB9FM=\n"
    "-----END PUBLIC KEY-----\n";

inline constexpr std::string_view kPackageSignatureMagic = "LVPKSIG1";
inline constexpr std::size_t kPackageSignatureBlockSize = 112;

// Where a resolved key came from, so an app can warn when it runs on the development default.
enum class PackageKeySource { Setting, DevelopmentDefault };

struct ResolvedPackageKey {
    std::string key;
    PackageKeySource source = PackageKeySource::DevelopmentDefault;
};

// The configured key when one is given (non-empty), else the development default. An error when
// the chosen text is not an Ed25519 public key: a wrong key must stop start-up, not fall back.
Result<ResolvedPackageKey> ResolvePackagePublicKey(std::optional<std::string> fromConfigOrFlag);

// Ok when the text is an Ed25519 public key (PEM or 64 hex digits).
Result<void> CheckPackagePublicKey(std::string_view publicKey);

// The payload with its signature block appended.
Result<std::string> SignPackage(std::string_view payload, std::string_view privateKeyPem);

// Ok only for a package signed by `publicKey`; otherwise the error says why (empty, no signature,
// truncated or extended, another key, tampered). Any bytes are safe input.
Result<void> VerifySignedPackage(std::string_view package, std::string_view publicKey);
// The same for a file, read in pieces (packages may be large).
Result<void> VerifySignedPackageFile(const std::filesystem::path& file, std::string_view publicKey);

// A fresh Ed25519 key pair as PEM texts (tools and tests).
struct PackageSigningKeyPair {
    std::string privateKeyPem;
    std::string publicKeyPem;
};
Result<PackageSigningKeyPair> GeneratePackageSigningKey();

}  // namespace ludo
