/*
 * Holds one shared cipher for the whole process and forwards texts to it. SetKey builds a complete
 * new cipher before swapping the pointer; both conversions load that pointer once, and their
 * shared_ptr keeps the cipher alive even if the key is replaced mid-call.
 */
#include "core/crypto/Encrypt.h"

#include <atomic>
#include <memory>

namespace ludo {
namespace {

std::atomic<std::shared_ptr<const Cipher>>& ProcessCipher() {
    // Built on first use and null until SetKey succeeds.
    static std::atomic<std::shared_ptr<const Cipher>> cipher;
    return cipher;
}

}  // namespace

Result<void> Encrypt::SetKey(std::string key) {
    auto cipher = Cipher::Create(key);
    if (!cipher) return Error{cipher.error()};
    ProcessCipher().store(std::make_shared<const Cipher>(std::move(cipher).value()));
    return {};
}

bool Encrypt::HasKey() { return ProcessCipher().load() != nullptr; }

Result<std::string> Encrypt::ToEncrypt(std::string_view plainText) {
    const auto cipher = ProcessCipher().load();
    if (!cipher) return MakeError("no AES key set: call Encrypt::SetKey at start-up");
    return cipher->Encrypt(plainText);
}

Result<std::string> Encrypt::ToDecrypt(std::string_view cipherText) {
    const auto cipher = ProcessCipher().load();
    if (!cipher) return MakeError("no AES key set: call Encrypt::SetKey at start-up");
    return cipher->Decrypt(cipherText);
}

}  // namespace ludo
