// A Google-registered account without a mobile number sets one through the profile editor
// against the whole back end: the server sends a code to the new number, the editor's code step
// takes it, a wrong code changes nothing on either side, the right one stores and locks the profile.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "app/PreferenceManager.h"
#include "core/wire/RpcAccountRecords.h"
#include "screens/lobby/ProfileModificationDialogController.h"
#include "server/storage/Storage.h"

namespace ludo::testing {
namespace {

class ProfileOtp : public AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        StartAtLogin();
        GoogleSignInStandIn::SetAccount(
            json::Json{{"id", "108234567891"}, {"email", "meera@example.com"}, {"displayName", "Meera"}});
        ASSERT_TRUE(Tap("BtnGoogle"));
        ASSERT_TRUE(WaitScreen(Constant::SCENE_LOBBY)) << LastToast();
        ASSERT_TRUE(WaitShown("ProfileModificationDialog")) << "a profile without a mobile number is edited first";
        if (WaitShown("NoticeDialog", 2)) ASSERT_TRUE(Tap("NoticeDialog/MainPanel/BtnClose"));
        RunFor(0.6);
    }
    UserProfileModel Profile() const { return PreferenceManager::GetUserProfile().value_or(UserProfileModel{}); }
    // The number the back end holds for the signed-in account.
    std::string ServerMobile() {
        auto user = server_->GetStorage().FindUserById(Profile().UserId);
        EXPECT_TRUE(user.ok() && user->has_value());
        return user.ok() && user->has_value() ? (*user)->MobNo : "<none>";
    }
    void TypeInto(std::string_view path, const std::string& text) {
        ui::Node* n = rt_->tree.FindShown(path);
        ASSERT_NE(n, nullptr) << path;
        n->GetBehaviour<ui::InputField>()->SetText("");
        ASSERT_TRUE(Type(path, text));
    }
    static constexpr const char* kMobile = "9123400017";
};

TEST_F(ProfileOtp, aNewMobileNumberIsTakenOnlyWithTheCodeSentToIt) {
    ASSERT_TRUE(Profile().MobNo.empty());
    TypeInto("ProfileModificationDialog/MainPanel/InputFieldMobile", kMobile);
    TypeInto("ProfileModificationDialog/MainPanel/InputFieldCountry", "India");
    ASSERT_TRUE(Tap("BtnSave"));
    ASSERT_TRUE(WaitToast(std::string(kEditProfileOtpSent))) << LastToast();
    ASSERT_TRUE(WaitShown("PanelMobileOtp"));
    const std::string code = otp_->Code(kMobile);
    ASSERT_EQ(code.size(), 4u) << "the code went to the new number";
    EXPECT_EQ(FieldText("PanelMobileOtp/OtpPanel/InputFieldOtp"), "");
    EXPECT_FALSE(IsClickable("PanelMobileOtp/OtpPanel/BtnResendOtp")) << "the countdown runs first";

    // A wrong code: the server's refusal, the step stays, nothing stored on either side.
    const std::string wrong = code == "1234" ? "4321" : "1234";
    TypeInto("PanelMobileOtp/OtpPanel/InputFieldOtp", wrong);
    ASSERT_TRUE(Tap("BtnConfirmOtp"));
    ASSERT_TRUE(WaitToast("Invalid OTP!"));
    RunFor(0.5);
    EXPECT_TRUE(IsShown("PanelMobileOtp"));
    EXPECT_TRUE(IsShown("ProfileModificationDialog"));
    EXPECT_EQ(Profile().MobNo, "");
    EXPECT_FALSE(Profile().IsProfileLock);
    EXPECT_EQ(ServerMobile(), "");

    // The right code: the same edit goes again with it and the reply is stored.
    TypeInto("PanelMobileOtp/OtpPanel/InputFieldOtp", code);
    ASSERT_TRUE(Tap("BtnConfirmOtp"));
    ASSERT_TRUE(RunUntil([&] { return Profile().MobNo == kMobile; })) << LastToast();
    EXPECT_TRUE(Profile().IsProfileLock);
    EXPECT_EQ(Profile().CountryId, "1") << "the rest of the edit went with the code";
    EXPECT_EQ(ServerMobile(), kMobile);
    RunFor(0.6);
    EXPECT_FALSE(IsShown("PanelMobileOtp"));
    EXPECT_FALSE(IsShown("ProfileModificationDialog")) << "a successful save closes the editor";
}

}  // namespace
}  // namespace ludo::testing
