/*
 * Builds, appends and checks the signature block of a package. Signing and checking both derive
 * the signed bytes through SignedMessage, so the two sides agree by construction. The memory and
 * file verifiers differ in how they fetch the trailing block and hash the payload; each passes the
 * block and a digest callback to CheckBlock, which makes the decision. OpenSSL handles sit in
 * unique_ptrs, so the many early error returns release them.
 */
#include "core/crypto/PackageSignature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <system_error>

#include "core/crypto/Hash.h"

namespace ludo {
// Named, not anonymous: this library is built as a unity build next to other crypto files.
namespace package_signature_internal {

constexpr std::size_t kSignatureSize = 64;
constexpr std::size_t kKeyIdSize = 32;
constexpr std::size_t kRawKeySize = 32;
// Offsets count from the start of the block: the length sits at 64 + 32 = 96 and the magic at 96 +
// 8 = 104. The assertion below ties the end, 112, to the public block size.
constexpr std::size_t kLengthOffset = kSignatureSize + kKeyIdSize;
constexpr std::size_t kMagicOffset = kLengthOffset + 8;
static_assert(kMagicOffset + 8 == kPackageSignatureBlockSize);

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// The BIO reads the caller's bytes in place without copying them, so the text must outlive it.
Bio MemoryBio(std::string_view text) {
    return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

// The pointer obtained here belongs to the BIO and the data has no terminating zero, so the text
// is copied by length while the BIO is still alive.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

// Accepts null, so callers can pass on the result of a failed PEM read without a check of their
// own.
bool IsEd25519(const EVP_PKEY* key) { return key && EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519; }

// Trims blanks and line ends first, so that a hex key read from a file with a final newline still
// has exactly 64 characters. A PEM header settles the form: a PEM text that fails to parse is
// refused and not tried as hex.
Result<Pkey> ParsePublicKey(std::string_view text) {
    constexpr std::string_view kNotAKey = "the package key is not an Ed25519 public key (PEM or 64 hex digits)";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r' || text.front() == ' ')) text.remove_prefix(1);
    if (text.find("-----BEGIN") != std::string_view::npos) {
        Bio bio = MemoryBio(text);
        Pkey key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
        if (!IsEd25519(key.get())) return MakeError(std::string(kNotAKey));
        return key;
    }
    if (text.size() != 2 * kRawKeySize) return MakeError(std::string(kNotAKey));
    auto raw = HexDecode(text);
    if (!raw) return MakeError(std::string(kNotAKey));
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char*>(raw->data()), raw->size()));
    if (!key) return MakeError(std::string(kNotAKey));
    return key;
}

// PEM reading also succeeds for other key types, such as RSA, so the type is checked afterwards.
// There is no hex form here, unlike for public keys.
Result<Pkey> ParsePrivateKey(std::string_view pem) {
    Bio bio = MemoryBio(pem);
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!IsEd25519(key.get())) return MakeError("the signing key is not an Ed25519 private key in PEM form");
    return key;
}

// Hashes the raw key, not its text, so the same key gets the same id whether it was given as PEM
// or as hex.
Result<std::string> KeyId(EVP_PKEY* key) {
    std::array<unsigned char, kRawKeySize> raw{};
    std::size_t size = raw.size();
    if (EVP_PKEY_get_raw_public_key(key, raw.data(), &size) != 1 || size != raw.size())
        return MakeError("cannot read the raw public key");
    return Sha256(std::string_view(reinterpret_cast<const char*>(raw.data()), size));
}

// Fills from the last byte to the first, taking the low 8 bits each time: 258 becomes six zero
// bytes, then 1 and 2.
std::string BigEndian64(std::uint64_t n) {
    std::string out(8, '\0');
    for (int i = 7; i >= 0; --i, n >>= 8) out[static_cast<std::size_t>(i)] = static_cast<char>(n & 0xff);
    return out;
}

// Reverses BigEndian64: the final bytes 1 and 2 give (1 << 8) | 2 = 258. The loop variable is
// unsigned char because a negative char would set all the higher bits of n.
std::uint64_t ReadBigEndian64(std::string_view bytes) {
    std::uint64_t n = 0;
    for (unsigned char c : bytes.substr(0, 8)) n = (n << 8) | c;
    return n;
}

// Changing the order or width of these parts makes every package signed before fail its check.
std::string SignedMessage(std::uint64_t payloadSize, std::string_view payloadDigest) {
    return std::string(kPackageSignatureMagic) + BigEndian64(payloadSize) + std::string(payloadDigest);
}

// Streams SHA-256 over the payload in pieces.
class Sha256Stream {
public:
    // ok_ remembers the first failure and turns later Add calls into no-ops, so callers need to
    // look only at the result of Finish.
    Sha256Stream() : ctx_(EVP_MD_CTX_new()) { ok_ = ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) == 1; }
    void Add(std::string_view bytes) { ok_ = ok_ && EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size()) == 1; }
    // Call once, after the last Add: finalising ends the digest, and the context takes no more
    // data without a new initialisation.
    Result<std::string> Finish() {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (!ok_ || EVP_DigestFinal_ex(ctx_.get(), out, &size) != 1) return MakeError("SHA-256 failed inside OpenSSL");
        return std::string(reinterpret_cast<const char*>(out), size);
    }

private:
    MdCtx ctx_;
    bool ok_ = false;
};

// Checks the signature block against a package of `packageSize` bytes whose payload (all but the
// block) hashes to what `digestOfPayload` yields. The digest is asked for only when the block is
// well formed, so a broken package costs no read of its body.
template <class DigestFn>
Result<void> CheckBlock(std::uint64_t packageSize, std::string_view block, std::string_view publicKey,
                        DigestFn digestOfPayload) {
    // Parsed before the package is looked at, so a bad key is reported as such and not as a fault
    // of the package.
    auto key = ParsePublicKey(publicKey);
    if (!key) return Error{key.error()};
    if (packageSize == 0) return MakeError("the package is empty");
    // The size test has to stay first: for a short package the block is empty, and substr at
    // offset 104 would throw.
    if (packageSize < kPackageSignatureBlockSize || block.substr(kMagicOffset) != kPackageSignatureMagic)
        return MakeError("the package carries no signature (unsigned or cut short)");
    // Cannot wrap below zero after the size test above. A package of 1000 bytes must carry 888 in
    // its length field.
    const std::uint64_t payloadSize = packageSize - kPackageSignatureBlockSize;
    if (ReadBigEndian64(block.substr(kLengthOffset, 8)) != payloadSize)
        return MakeError("the package's length does not match its signature (truncated or extended)");
    auto expectedId = KeyId(key->get());
    if (!expectedId) return Error{expectedId.error()};
    if (!ConstantTimeEquals(block.substr(kSignatureSize, kKeyIdSize), *expectedId))
        return MakeError("the package is signed with another key");
    Result<std::string> digest = digestOfPayload(payloadSize);
    if (!digest) return Error{digest.error()};
    const std::string message = SignedMessage(payloadSize, *digest);
    MdCtx ctx(EVP_MD_CTX_new());
    // No digest is named because Ed25519 hashes the message itself; OpenSSL supports it through
    // the one-shot verify call, not through update and final.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key->get()) != 1)
        return MakeError("signature check failed inside OpenSSL");
    const int verdict =
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(block.data()), kSignatureSize,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size());
    // A mismatch gives 0 and other failures may give a negative value, so anything but 1 is a
    // refusal; testing for non-zero would accept errors.
    if (verdict != 1) return MakeError("the package's signature does not verify (tampered or damaged)");
    return {};
}

}  // namespace package_signature_internal

namespace psi = package_signature_internal;

Result<void> CheckPackagePublicKey(std::string_view publicKey) {
    auto key = psi::ParsePublicKey(publicKey);
    if (!key) return Error{key.error()};
    return {};
}

Result<ResolvedPackageKey> ResolvePackagePublicKey(std::optional<std::string> fromConfigOrFlag) {
    ResolvedPackageKey out;
    // An empty setting counts as not given, whereas an empty LUDO_AES_KEY is chosen and then
    // refused for its length.
    if (fromConfigOrFlag && !fromConfigOrFlag->empty()) {
        out.key = std::move(*fromConfigOrFlag);
        out.source = PackageKeySource::Setting;
    } else {
        out.key = std::string(kDevelopmentPackagePublicKey);
    }
    LUDO_TRY(CheckPackagePublicKey(out.key));
    return out;
}

Result<std::string> SignPackage(std::string_view payload, std::string_view privateKeyPem) {
    auto key = psi::ParsePrivateKey(privateKeyPem);
    if (!key) return Error{key.error()};
    auto keyId = psi::KeyId(key->get());
    if (!keyId) return Error{keyId.error()};
    const std::string message = psi::SignedMessage(payload.size(), Sha256(payload));
    unsigned char signature[psi::kSignatureSize];
    // Goes in as the buffer's capacity and comes back as the number of bytes written, hence the
    // comparison after signing.
    std::size_t signatureSize = sizeof signature;
    psi::MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key->get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &signatureSize, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1 ||
        signatureSize != sizeof signature)
        return MakeError("signing failed inside OpenSSL");
    std::string out;
    out.reserve(payload.size() + kPackageSignatureBlockSize);
    out.append(payload);
    // The append order must match the offsets CheckBlock reads: signature at 0, key id at 64,
    // length at 96, magic at 104.
    out.append(reinterpret_cast<const char*>(signature), signatureSize);
    out.append(*keyId);
    out.append(psi::BigEndian64(payload.size()));
    out.append(kPackageSignatureMagic);
    return out;
}

Result<void> VerifySignedPackage(std::string_view package, std::string_view publicKey) {
    // Below 112 bytes an empty view stands in for the block; CheckBlock refuses such a package by
    // its size before reading the block.
    const std::string_view block = package.size() >= kPackageSignatureBlockSize
                                       ? package.substr(package.size() - kPackageSignatureBlockSize)
                                       : std::string_view();
    return psi::CheckBlock(package.size(), block, publicKey, [&](std::uint64_t payloadSize) -> Result<std::string> {
        return Sha256(package.substr(0, payloadSize));
    });
}

Result<void> VerifySignedPackageFile(const std::filesystem::path& file, std::string_view publicKey) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return MakeError("cannot read the package " + file.string() + ": " + ec.message());
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError("cannot open the package " + file.string());
    std::string block;
    // Only the tail is read here. A shorter file leaves the block empty and gets its error from
    // CheckBlock.
    if (size >= kPackageSignatureBlockSize) {
        block.resize(kPackageSignatureBlockSize);
        in.seekg(static_cast<std::streamoff>(size - kPackageSignatureBlockSize));
        if (!in.read(block.data(), static_cast<std::streamsize>(block.size())))
            return MakeError("cannot read the package " + file.string());
    }
    return psi::CheckBlock(size, block, publicKey, [&](std::uint64_t payloadSize) -> Result<std::string> {
        // The tail read left the stream at the end of the file, so hashing must go back to the
        // first byte.
        in.clear();
        in.seekg(0);
        psi::Sha256Stream hash;
        // One buffer of 1 MiB serves all pieces, so memory use does not grow with the package.
        std::string piece(1 << 20, '\0');
        std::uint64_t left = payloadSize;
        while (left > 0) {
            // The smaller value keeps the signature block out of the digest. A payload of
            // 2,500,000 bytes is read as 1,048,576, again 1,048,576, then 402,848.
            const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(left, piece.size()));
            if (!in.read(piece.data(), want)) return MakeError("cannot read the package " + file.string());
            hash.Add(std::string_view(piece.data(), static_cast<std::size_t>(want)));
            left -= static_cast<std::uint64_t>(want);
        }
        return hash.Finish();
    });
}

Result<PackageSigningKeyPair> GeneratePackageSigningKey() {
    psi::Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) return MakeError("key generation failed inside OpenSSL");
    psi::Bio priv(BIO_new(BIO_s_mem()));
    psi::Bio pub(BIO_new(BIO_s_mem()));
    // With no cipher or passphrase given, the private key is written as unencrypted PEM, so the
    // caller must guard the returned text.
    if (!priv || !pub || PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1)
        return MakeError("cannot write the new key as PEM");
    return PackageSigningKeyPair{psi::BioText(priv.get()), psi::BioText(pub.get())};
}

}  // namespace ludo
