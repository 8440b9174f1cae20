// Every loader ends, against the real back end on loopback that stops under the client: the
// answer, or a time-out that says the server cannot be reached and gives the screen back; a
// success text only after the server's success. Waits for the network run in real time, the
// loader's time-out on the virtual clock (Advance), so each case takes about a second.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "app/ApplicationManager.h"
#include "net/ServerManager.h"
#include "screens/signin/OtpResendCountdown.h"

namespace ludo {
namespace {

using testing::AccountFixture;

class Loaders : public AccountFixture {
protected:
    bool Blocked() const { return IsShown("LoaderDialog") || IsShown("DataLoaderDialog"); }
    ConnectionState State() const { return ServerManager::Instance()->GetConnectionState(); }
    // The back end goes away; the client has noticed once its connection is closed.
    void StopServerAndWaitForTheClose() {
        server_->Stop();
        ASSERT_TRUE(RunUntil([&] { return State() != ConnectionState::Connected; })) << static_cast<int>(State());
    }
    void PastTheLoaderTimeOut() { rt_->engine.Advance(ServerManagerText::ConnectTimeoutSeconds + 0.5); }
};

TEST_F(Loaders, AnOtpSignInWithTheServerGoneNeverReportsSuccessAndItsLoaderEndsWithAWayToRetry) {
    StartServer();
    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    ASSERT_TRUE(RunUntil([&] { return State() == ConnectionState::Connected; }));
    StopServerAndWaitForTheClose();

    const std::string message = "OtpLoginVerificationDialog/MainPanel/TxtErrorMsg";
    const std::string resend = "OtpLoginVerificationDialog/MainPanel/BtnResendOtp";
    ASSERT_TRUE(Type("LoginDialog/MainPanel/InputFieldMobileNo", "9876500001"));
    ASSERT_TRUE(Tap("LoginDialog/MainPanel/BtnLogin"));
    ASSERT_TRUE(WaitShown("OtpLoginVerificationDialog"));
    EXPECT_TRUE(Blocked());
    EXPECT_NE(TextOf(message), OtpResendCountdown::kSentMessage) << "nothing was sent";

    PastTheLoaderTimeOut();
    EXPECT_FALSE(Blocked()) << "the loader ended";
    EXPECT_EQ(CountToasts(ServerManagerText::ServerUnreachable), 1);
    EXPECT_NE(TextOf(message), OtpResendCountdown::kSentMessage);
    EXPECT_TRUE(IsClickable(resend)) << "the way to try again";
    EXPECT_TRUE(IsShown("BtnGuest")) << "and, behind the panel, offline play";
}

TEST_F(Loaders, TheLobbyLosingTheServerIsGivenBackAndTheRetriesStayQuiet) {
    StartServer();
    StartApp();
    RegisterThroughScreens("9876500002");
    ASSERT_EQ(Screen(), Constant::SCENE_LOBBY);
    StopServerAndWaitForTheClose();
    ASSERT_TRUE(WaitShown("LoaderDialog"));

    PastTheLoaderTimeOut();
    EXPECT_FALSE(Blocked());
    EXPECT_EQ(CountToasts(ServerManagerText::ServerUnreachable), 1);
    // The reconnect timer goes on trying every 5 s (each attempt refused at once) without
    // covering the lobby again, and offline play stays within reach.
    for (int attempt = 0; attempt < 4; ++attempt) {
        RunFor(0.3);
        rt_->engine.Advance(5);
        EXPECT_FALSE(Blocked()) << "attempt " << attempt;
    }
    EXPECT_TRUE(Tap("BtnOfflineGames"));
    EXPECT_TRUE(WaitShown("OfflineGamePanel"));
}

TEST_F(Loaders, TheLobbySignsInAgainWithTheStoredCredentialWhenTheServerComesBackAfterARestart) {
    StartServer();
    StartApp();
    RegisterThroughScreens("9876500004");
    StartApp();
    SignInThroughScreens("9876500004");
    const auto profile = PreferenceManager::GetUserProfile();
    ASSERT_TRUE(profile);
    ASSERT_TRUE(RunUntil([&] { return server_->IsSignedInOnline(profile->UserId); }));

    // The restarted server knows no connection: the client's new one must sign in again, with no
    // OTP, and the lobby's requests are answered again.
    StopServerAndWaitForTheClose();
    const uint16_t port = port_;
    server_.reset();
    StartServer("{}", port);
    ASSERT_TRUE(RunUntil([&] { return server_->IsSignedInOnline(profile->UserId); }, 40)) << LastToast();
    EXPECT_EQ(CountToasts("Please login first!"), 0);
    EXPECT_EQ(Screen(), Constant::SCENE_LOBBY);
}

TEST_F(Loaders, TheLobbyShownAfterAScreenDuringWhichTheServerRestartedSignsInAgain) {
    StartServer();
    StartApp();
    RegisterThroughScreens("9876500005");
    StartApp();
    SignInThroughScreens("9876500005");
    const auto profile = PreferenceManager::GetUserProfile();
    ASSERT_TRUE(profile);
    ASSERT_TRUE(rt_->screens.LoadScreen(Constant::SCENE_GAME).ok());
    ASSERT_TRUE(WaitScreen(Constant::SCENE_GAME));

    StopServerAndWaitForTheClose();
    const uint16_t port = port_;
    server_.reset();
    StartServer("{}", port);
    ASSERT_TRUE(RunUntil([&] { return State() == ConnectionState::Connected; }, 40));
    RunFor(0.5);
    EXPECT_FALSE(server_->IsSignedInOnline(profile->UserId));  // nobody on the game screen signs in

    ASSERT_TRUE(rt_->screens.LoadScreen(Constant::SCENE_LOBBY).ok());
    ASSERT_TRUE(RunUntil([&] { return server_->IsSignedInOnline(profile->UserId); })) << LastToast();
    EXPECT_EQ(CountToasts("Please login first!"), 0);
}

TEST_F(Loaders, AGuestWithTheServerReachableGetsTheLobbyWithoutASpinner) {
    StartServer();
    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    ASSERT_TRUE(RunUntil([&] { return State() == ConnectionState::Connected; }));
    ASSERT_TRUE(Tap("BtnGuest"));
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOBBY));
    // The guest's lobby asks the server for nothing (it was still disconnecting as the lobby
    // opened, and no answer would ever come to take a loader down).
    RunFor(1);
    EXPECT_FALSE(Blocked());
    EXPECT_EQ(State(), ConnectionState::Closed);
    EXPECT_TRUE(Tap("BtnOfflineGames"));
}

}  // namespace
}  // namespace ludo
