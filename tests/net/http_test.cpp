// The HTTP form posts of the RPC controller against real routes on loopback: what each post
// sends, how its reply is used, and the failure paths (closed port, HTTP error, bad JSON).
#include "server/hub/WebServer.h"
#include "tests/net/NetFixture.h"

namespace ludo::testing {
namespace {

// Each test scripts the answer of a route with SetHttpAnswer, makes the call on rpc_, and then
// reads the recorded form to see what was posted.
class Http : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        UserProfileModel profile;
        profile.UserId = "42";
        // The picture upload must send this Guid although its caller does not pass one, so it has
        // to be in the stored profile.
        profile.Guid = "g-42";
        ASSERT_TRUE(PreferenceManager::SetUserProfile(profile).ok());
        ContactModel contact;
        // The back end's port is known only at run time, so the address is put together here and
        // stored for the controller to find.
        contact.BaseUrl = "http://127.0.0.1:" + std::to_string(backEnd_->Port()) + "/";
        PreferenceManager::SetContactUsData(contact);
    }

    // A port on this machine where nothing listens any more.
    static uint16_t ClosedPort() {
        // Starting a server yields a port that was free a moment ago, and stopping it leaves that
        // port without a listener. If the start fails, port 1 is used instead.
        server::WebServer probe;
        auto port = probe.Start();
        probe.Stop();
        return port ? *port : 1;
    }

    static std::string Field(const server::FormFields& form, const std::string& name) {
        for (auto& [k, v] : form)
            if (k == name) return v;
        // A marker text and not an empty string, so that a field sent empty can be told from one
        // not sent at all.
        return "<missing>";
    }
};

TEST_F(Http, the_start_up_check_posts_the_screen_size_and_stores_the_scale_ratio_of_the_reply) {
    backEnd_->SetHttpAnswer("/api/authorize",
                            {200, R"({"Method":"authorize","Status":true,"ActionCode":0,"Message":"",)"
                                  R"("Data":{"MaintenanceModel":null,"ActiveAppVersion":{"BlockVersion":"0.9"},"ScaleRatio":1.25}})"});
    StartClient();
    int scaleEvents = 0;
    // OnGetScaleRatio is a static event that outlives this test, while the listener refers to a
    // local counter. It has to be removed before the test returns.
    auto listener = RpcController::OnGetScaleRatio.AddListener([&] { scaleEvents++; });
    // The outer optional says whether the callback ran, the inner one whether the reply carried
    // data. Both are needed, because a reply without data is also a success.
    std::optional<std::optional<MaintenanceUpdateModel>> startup;
    rpc_->CheckForMaintenanceAndUpdateApi([&](const RpcResponseModel&, const auto& s) { startup = s; },
                                          [&](const std::string& e) { ADD_FAILURE() << e; });
    ASSERT_TRUE(RunUntil([&] { return startup.has_value(); }));
    ASSERT_TRUE(startup->has_value());
    EXPECT_EQ((*startup)->ActiveAppVersion.BlockVersion, "0.9");
    EXPECT_FLOAT_EQ(PreferenceManager::GetScaleRatio(), 1.25f);
    EXPECT_EQ(scaleEvents, 1);
    auto form = backEnd_->HttpForms("/api/authorize").at(0);
    // Compares the complete form, so a field beyond Width and Height would fail as well.
    EXPECT_EQ(form, (server::FormFields{{"Width", std::to_string(Device::Profile().ScreenWidth)},
                                         {"Height", std::to_string(Device::Profile().ScreenHeight)}}));
    RpcController::OnGetScaleRatio.RemoveListener(listener);
}

TEST_F(Http, a_start_up_reply_without_data_still_succeeds_and_leaves_the_stored_scale) {
    // Stored beforehand so that the last check can tell an untouched ratio from one overwritten by
    // the reply.
    PreferenceManager::SetScaleRatio(0.8f);
    backEnd_->SetHttpAnswer("/api/authorize", {200, R"({"Method":"","Status":false,"Message":"later","Data":null})"});
    StartClient();
    std::optional<std::pair<RpcResponseModel, bool>> result;
    // Copies the reply, since the reference is used only inside the callback, and pairs it with
    // whether any data came. No failure callback is given, so a failure would show as a wait that
    // runs out.
    rpc_->CheckForMaintenanceAndUpdateApi(
        [&](const RpcResponseModel& reply, const auto& s) { result = std::make_pair(reply, s.has_value()); }, {});
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->second);
    EXPECT_FALSE(result->first.Status);  // not examined here: passed on as data
    EXPECT_FLOAT_EQ(PreferenceManager::GetScaleRatio(), 0.8f);
}

TEST_F(Http, a_start_up_check_that_cannot_complete_calls_its_failure_callback) {
    struct Case {
        const char* name;
        bool closedPort;
        HttpAnswer answer;
        // A piece of text that the error must contain, not the full message. An answer of 500, for
        // instance, has to produce an error with "HTTP 500" somewhere in it.
        const char* errorPart;
    } cases[] = {
        {"closed port", true, {}, ""},
        {"server error", false, {500, "oops"}, "HTTP 500"},
        {"not JSON", false, {200, "<html>maintenance</html>"}, "not a response record"},
        {"data of the wrong form", false, {200, R"({"Status":true,"Data":{"ScaleRatio":"big"}})"}, "ScaleRatio"},
    };
    StartClient();
    for (const auto& c : cases) {
        backEnd_->SetHttpAnswer("/api/authorize", c.answer);
        RpcController& rpc = *rpc_;
        ClientSettings settings = settings_;
        // Changes a copy of the settings, so the remaining cases keep the address of the running
        // back end.
        if (c.closedPort) settings.ControlPanelAddress = "http://127.0.0.1:" + std::to_string(ClosedPort());
        // The fixture's controller was set up with the working address, so the closed port needs a
        // second controller on a node of its own. The other cases use rpc_.
        auto* controller = c.closedPort ? rt_->tree.Root()->CreateChild("Other")->AddBehaviour<RpcController>(settings) : &rpc;
        std::optional<std::string> failure;
        bool succeeded = false;
        controller->CheckForMaintenanceAndUpdateApi([&](const auto&, const auto&) { succeeded = true; },
                                                    [&](const std::string& e) { failure = e; });
        // Ends on either callback, so an unexpected success is reported by the next check and not
        // as a wait that ran out.
        ASSERT_TRUE(RunUntil([&] { return failure.has_value() || succeeded; })) << c.name;
        EXPECT_FALSE(succeeded) << c.name;
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_NE(failure->find(c.errorPart), std::string::npos) << c.name << ": " << *failure;
    }
}

TEST_F(Http, the_device_report_sends_the_device_facts_of_the_stored_user) {
    StartClient();
    rpc_->UpdateDeviceInfo();
    // UpdateDeviceInfo takes no callback, so the recorded form is the sign that the post has
    // arrived.
    ASSERT_TRUE(RunUntil([&] { return !backEnd_->HttpForms("/api/update-device-info").empty(); }));
    const auto& device = Device::Profile();
    EXPECT_EQ(backEnd_->HttpForms("/api/update-device-info")[0],
              (server::FormFields{{"UserId", "42"},
                                  {"Installer", device.InstallerName},
                                  {"DeviceModel", device.DeviceModel},
                                  {"DeviceName", device.DeviceName},
                                  {"Os", device.OperatingSystem},
                                  {"Width", std::to_string(device.ScreenWidth)},
                                  {"Height", std::to_string(device.ScreenHeight)},
                                  {"AppVersion", device.AppVersion}}));
}

TEST_F(Http, the_kyc_post_passes_the_servers_record_or_the_failure) {
    StartClient();
    KycModel kyc{"42", "Asha", "Pune", "pan-b64", "front-b64", "back-b64", ""};
    struct Case {
        const char* name;
        HttpAnswer answer;
        // Says which callback must run. A refusal sent with HTTP 200 counts as a failure, just
        // like an HTTP error or an unreadable body.
        bool success;
    } cases[] = {
        {"accepted", {200, R"({"Status":true,"Message":"Submitted","Data":{"UserId":"42","KycStatus":"Pending"}})"}, true},
        {"refused without data", {200, R"({"Status":false,"Message":"Documents unreadable!","Data":null})"}, false},
        {"server error", {503, "busy"}, false},
        {"not JSON", {200, "]["}, false},
    };
    for (const auto& c : cases) {
        backEnd_->SetHttpAnswer("/api/Kyc", c.answer);
        std::optional<KycModel> accepted;
        std::optional<std::string> failure;
        // The two callbacks fill separate optionals, so the checks can tell which of them ran.
        rpc_->KycApi([&](const KycModel& k) { accepted = k; }, [&](const std::string& m) { failure = m; }, kyc,
                     "token-1");
        ASSERT_TRUE(RunUntil([&] { return accepted || failure; })) << c.name;
        EXPECT_EQ(accepted.has_value(), c.success) << c.name;
        // The model that was sent holds no "Pending", so this status can only come from the
        // server's record.
        if (accepted) EXPECT_EQ(accepted->KycStatus, "Pending");
    }
    // All four cases post the same model and token, so looking at the first form is enough.
    auto form = backEnd_->HttpForms("/api/Kyc").at(0);
    EXPECT_EQ(Field(form, "PanCard"), "pan-b64");
    EXPECT_EQ(Field(form, "AdhaarCardBack"), "back-b64");
    EXPECT_EQ(Field(form, "UploadToken"), "token-1");
    // UploadToken is one of the seven, which leaves six for the user's data. A field added to or
    // lost from the post shows up here.
    EXPECT_EQ(form.size(), 7u);
}

TEST_F(Http, a_picture_upload_updates_the_profile_picture_only_when_the_reply_carries_it) {
    StartClient();
    std::vector<std::string> updates;
    rpc_->EventDelegateProfilePicUpdated.AddListener([&](const std::string& url) { updates.push_back(url); });

    backEnd_->SetHttpAnswer("/api/UploadProfilePic", {200, R"({"Status":true,"Data":null})"});
    rpc_->UploadMediaApi({"jpeg-b64", "", "42"});
    ASSERT_TRUE(RunUntil([&] { return backEnd_->HttpForms("/api/UploadProfilePic").size() == 1; }));
    // The form's arrival proves only that the request got there. The extra run lets the reply be
    // handled before the test claims that nothing happened.
    RunFor(0.3);
    EXPECT_TRUE(updates.empty());
    EXPECT_TRUE(toasts_.empty());

    backEnd_->SetHttpAnswer("/api/UploadProfilePic",
                            {200, R"({"Status":true,"Data":{"ProfilePic":"http://pics/42.jpg","UserId":"42"}})"});
    rpc_->UploadMediaApi({"jpeg-b64", "", "42"});
    // The new picture address is the first to reach the listener, because the reply without data
    // added nothing to the list.
    ASSERT_TRUE(RunUntil([&] { return !updates.empty(); }));
    EXPECT_EQ(updates, (std::vector<std::string>{"http://pics/42.jpg"}));
    // The stored profile must change too, not only the listeners' view of it.
    EXPECT_EQ(PreferenceManager::GetUserProfile()->PPic, "http://pics/42.jpg");
    EXPECT_TRUE(SawToast("Profile picture updated successfully!"));
    auto form = backEnd_->HttpForms("/api/UploadProfilePic").back();
    // The call passed the picture and the user id; "g-42" was added from the stored profile.
    EXPECT_EQ(form, (server::FormFields{{"ProfilePic", "jpeg-b64"}, {"UserId", "42"}, {"Guid", "g-42"}}));
}

}  // namespace
}  // namespace ludo::testing
