// The signature block at the end of a downloaded update package.
#include "core/crypto/PackageSignature.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)ludo::VerifySignedPackage(ludo::fuzz::Text(data, size), ludo::kDevelopmentPackagePublicKey);
    return 0;
}
