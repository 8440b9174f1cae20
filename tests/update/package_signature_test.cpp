// Package signatures: what verifies, every way a package is refused (in memory and as a file),
// the signing script producing the client signer's exact bytes, the key setting, and the
// Android install intent chosen by SDK level.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "UpdateFixture.h"
#include "core/crypto/PackageSignature.h"
#include "platform/device/PackageInstaller.h"

namespace ludo {
namespace {

using ::testing::HasSubstr;
using testing::DevelopmentPrivateKey;
using testing::SamplePayload;
using testing::TempFolder;

// Signs sample payloads and passes the results, whole or damaged, to the in-memory and the file
// verifier, which have to agree. A signed package is the untouched payload followed by a block of
// fixed size, so tests reach into the signature or the key id by offsets from the payload's
// length. The other tests compare the script's output with SignPackage, resolve the key setting
// and build install intents. They share no state, and those that need files create their own
// temporary folder.
TEST(PackageSignature, APackageSignedWithTheDevelopmentKeyVerifiesWithTheBuiltInPublicKey) {
    const std::string payload = SamplePayload(5000);
    auto signedPackage = SignPackage(payload, DevelopmentPrivateKey());
    ASSERT_TRUE(signedPackage.ok()) << signedPackage.error();
    EXPECT_EQ(signedPackage->size(), payload.size() + kPackageSignatureBlockSize);
    EXPECT_EQ(signedPackage->substr(0, payload.size()), payload) << "the package itself is left as built";
    EXPECT_TRUE(VerifySignedPackage(*signedPackage, kDevelopmentPackagePublicKey).ok());

    TempFolder dir;
    TempFolder::Write(dir / "p.apk", *signedPackage);
    auto fromFile = VerifySignedPackageFile(dir / "p.apk", kDevelopmentPackagePublicKey);
    EXPECT_TRUE(fromFile.ok()) << fromFile.error();
}

// One row of the refusal table. The make callback builds the bad bytes from the valid package or
// the bare payload, and reason is a part of the expected error, so a package refused for the wrong
// cause still fails the test.
struct BadPackage {
    const char* name;
    std::function<std::string(const std::string& good, const std::string& payload)> make;
    const char* reason;
};

TEST(PackageSignature, EveryDamagedOrForeignPackageIsRefusedWithItsReason) {
    const std::string payload = SamplePayload(3000);
    const std::string good = SignPackage(payload, DevelopmentPrivateKey()).value();
    // Kept in a variable because two rows sign with this same foreign key.
    const auto other = GeneratePackageSigningKey().value();
    // The rows stop at different checks. Cutting the last byte or adding five after the block
    // moves the block away from the end, so both read as having no signature. Keeping 1000 of the
    // 3000 payload bytes in front of an intact block gets past that and fails on the length.
    // Changes that keep the length get as far as the signature itself.
    const BadPackage cases[] = {
        {"empty", [](auto&, auto&) { return std::string(); }, "empty"},
        {"unsigned", [](auto&, auto& p) { return p; }, "no signature"},
        {"shorter than a block", [](auto&, auto&) { return std::string("PK\3\4"); }, "no signature"},
        {"last byte cut", [](auto& g, auto&) { return g.substr(0, g.size() - 1); }, "no signature"},
        {"cut in the middle of the payload",
         [](auto& g, auto&) { return g.substr(0, 1000) + g.substr(g.size() - kPackageSignatureBlockSize); },
         "length does not match"},
        {"bytes added after the block", [](auto& g, auto&) { return g + "extra"; }, "no signature"},
        {"one payload byte changed",
         [](auto& g, auto&) {
             std::string t = g;
             // Index 1234 lies inside the 3000-byte payload, and flipping one bit leaves the size
             // alone, so the length check cannot be what refuses it.
             t[1234] ^= 0x01;
             return t;
         },
         "does not verify"},
        {"one signature byte changed",
         [](auto& g, auto& p) {
             std::string t = g;
             // Offset 10 falls within the first 64 bytes of the block, ahead of the key id that
             // starts at offset 64.
             t[p.size() + 10] ^= 0x80;
             return t;
         },
         "does not verify"},
        {"signed with another key", [&](auto&, auto& p) { return SignPackage(p, other.privateKeyPem).value(); },
         "another key"},
        {"another key's signature under our key id",
         [&](auto& g, auto& p) {
             std::string t = SignPackage(p, other.privateKeyPem).value();
             // Overwrites the 32-byte key id with the one from the good package. The id now
             // matches, so the error changes from "another key" to "does not verify": the id only
             // names a key and proves nothing without a matching signature.
             t.replace(p.size() + 64, 32, g.substr(p.size() + 64, 32));
             return t;
         },
         "does not verify"},
    };
    TempFolder dir;
    for (const BadPackage& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.make(good, payload);
        auto inMemory = VerifySignedPackage(bytes, kDevelopmentPackagePublicKey);
        ASSERT_FALSE(inMemory.ok());
        EXPECT_THAT(inMemory.error(), HasSubstr(c.reason));
        TempFolder::Write(dir / "bad.apk", bytes);
        auto fromFile = VerifySignedPackageFile(dir / "bad.apk", kDevelopmentPackagePublicKey);
        ASSERT_FALSE(fromFile.ok());
        // Both verifiers must give the same text, so a caller sees one reason whether the package
        // is in memory or on disk.
        EXPECT_EQ(fromFile.error(), inMemory.error());
    }
    EXPECT_FALSE(VerifySignedPackageFile(dir / "missing.apk", kDevelopmentPackagePublicKey).ok());
}

// Runs the real script through the shell with the development key from the source tree. Comparing
// whole files works only because signing is deterministic: the same payload and key must give the
// same bytes each time.
TEST(PackageSignature, TheSigningScriptWritesExactlyTheBytesOfTheClientsSigner) {
    TempFolder dir;
    const std::string payload = SamplePayload(70000);
    TempFolder::Write(dir / "build.apk", payload);
    const std::string script = std::string(LUDO_SOURCE_DIR) + "/scripts/sign-package";
    const std::string key = std::string(LUDO_SOURCE_DIR) + "/scripts/dev-keys/package-signing-dev.pem";
    // Only standard output is dropped, so an error from the script still appears in the test's
    // output.
    const std::string signCommand = script + " --key " + key + " " + (dir / "build.apk").string() + " " +
                                    (dir / "signed.apk").string() + " >/dev/null";
    ASSERT_EQ(std::system(signCommand.c_str()), 0);
    EXPECT_EQ(TempFolder::Read(dir / "signed.apk"), SignPackage(payload, DevelopmentPrivateKey()).value());
    EXPECT_TRUE(VerifySignedPackageFile(dir / "signed.apk", kDevelopmentPackagePublicKey).ok());

    // This run is meant to fail, so its error output is discarded. The successful run above shows
    // that the script can start, which makes the non-zero status here a refusal.
    const std::string again = script + " --key " + key + " " + (dir / "signed.apk").string() + " 2>/dev/null";
    EXPECT_NE(std::system(again.c_str()), 0) << "a signed package is not signed twice";
    // The refused run must also leave the already signed file as it was.
    EXPECT_EQ(TempFolder::Read(dir / "signed.apk"), SignPackage(payload, DevelopmentPrivateKey()).value());
}

TEST(PackageSignature, TheKeySettingTakesAPemOrHexKeyAndRefusesAnythingElse) {
    auto byDefault = ResolvePackagePublicKey(std::nullopt);
    ASSERT_TRUE(byDefault.ok());
    // The source tells the caller whether the key came from the setting or is the built-in
    // default.
    EXPECT_EQ(byDefault->source, PackageKeySource::DevelopmentDefault);
    EXPECT_EQ(byDefault->key, kDevelopmentPackagePublicKey);
    EXPECT_EQ(ResolvePackagePublicKey(std::string())->source, PackageKeySource::DevelopmentDefault);

    // 64 hex digits, which is 32 bytes.
    const std::string hex = "dd7ac48ea71e4adef03b8efd2fa204845ce8422b66b8fb46567a91ff2a81f453";
    auto fromHex = ResolvePackagePublicKey(hex);
    ASSERT_TRUE(fromHex.ok());
    EXPECT_EQ(fromHex->source, PackageKeySource::Setting);
    const std::string package = SignPackage(SamplePayload(100), DevelopmentPrivateKey()).value();
    // The verifier accepts the key in either written form, so the hex text can be passed without
    // resolving it first.
    EXPECT_TRUE(VerifySignedPackage(package, hex).ok()) << "the hex form names the development key";

    // Dropping two digits leaves a key one byte short, the private key is PEM but of the wrong
    // kind, and the last entry has the right frame around a body that is no key. Such a setting is
    // an error in both functions and does not fall back to the development key, under which this
    // package would verify.
    for (std::string bad : {std::string("not a key"), hex.substr(2), std::string(DevelopmentPrivateKey()),
                            std::string("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ResolvePackagePublicKey(bad).ok());
        EXPECT_FALSE(VerifySignedPackage(package, bad).ok());
    }
}

// Levels 23 and 24 are tested because they are the two sides of the switch. The direct intent
// names the installer's package and activity, while the provider intent leaves the class empty.
TEST(InstallIntent, AboveSdk23TheInstallerReadsThroughTheFileProviderOtherwiseTheFileDirectly) {
    const std::filesystem::path apk = "/data/app/files/data/LudoVelmoraPro.apk";
    const InstallIntent direct = BuildInstallIntent(apk, 23, "com.velmora.ludo");
    EXPECT_EQ(direct.path, InstallPath::Direct);
    EXPECT_EQ(direct.action, "android.intent.action.VIEW");
    EXPECT_EQ(direct.data, "file:///data/app/files/data/LudoVelmoraPro.apk");
    EXPECT_EQ(direct.type, "application/vnd.android.package-archive");
    EXPECT_THAT(direct.flags, ::testing::ElementsAre("FLAG_ACTIVITY_NEW_TASK"));
    EXPECT_EQ(direct.classPackage, "com.android.packageinstaller");
    EXPECT_EQ(direct.className, "com.android.packageinstaller.PackageInstallerActivity");

    const InstallIntent provider = BuildInstallIntent(apk, 24, "com.velmora.ludo");
    EXPECT_EQ(provider.path, InstallPath::FileProvider);
    EXPECT_EQ(provider.authority, "com.velmora.ludo.fileprovider");
    // Only the file name appears after "update"; the real folder is not part of the content
    // address.
    EXPECT_EQ(provider.data, "content://com.velmora.ludo.fileprovider/update/LudoVelmoraPro.apk");
    EXPECT_EQ(provider.type, "application/vnd.android.package-archive");
    // The installer runs as another app and needs the read grant to open a content address.
    EXPECT_THAT(provider.flags, ::testing::ElementsAre("FLAG_ACTIVITY_NEW_TASK", "FLAG_GRANT_READ_URI_PERMISSION"));
    EXPECT_TRUE(provider.className.empty());

    // The level is the number after "API-". A name without that marker, or with no digits after
    // it, gives 0.
    const std::pair<const char*, int> levels[] = {
        {"Android OS 13 / API-33", 33}, {"Android OS 6.0 / API-23", 23}, {"Windows 10", 0}, {"API-", 0}};
    for (auto [os, level] : levels) {
        DeviceProfile profile;
        profile.OperatingSystem = os;
        EXPECT_EQ(AndroidSdkLevel(profile), level) << os;
    }
}

}  // namespace
}  // namespace ludo
