#pragma once
// OtpResendCountdown: the resend countdown of the two OTP panels. Restart(owner, N) stops the
// running countdown, if any, and starts a routine on `owner` (it ends with the panel):
//   at once   message "OTP sent successfully!" in #75F589, resend label white, the resend button
//             not clickable and its pop animation off;
//   each s    label "Resend {N}s", wait one second, N - 1 (so 60, 59, ... 1);
//   at 0      message and label #FFE500, pop animation on, button clickable, message
//             "Did not receive an OTP?", label "Resend OTP".
// Main thread only.
#include "platform/time/Routine.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class OtpResendCountdown {
public:
    static constexpr int kSeconds = 60;
    static constexpr const char* kSentMessage = "OTP sent successfully!";
    static constexpr const char* kNotReceivedMessage = "Did not receive an OTP?";
    static constexpr const char* kResendLabel = "Resend OTP";
    static constexpr const char* kSentColour = "#75F589";
    static constexpr const char* kReadyColour = "#FFE500";

    OtpResendCountdown(ui::Text* txtErrorMsg, ui::Button* btnResendOtp);

    void Restart(ui::Behaviour& owner, int seconds = kSeconds);
    // No OTP has been confirmed sent yet: the countdown stops, the message is empty and the
    // button waits (not clickable).
    void Clear(ui::Behaviour& owner);
    // The request got no answer: the button offers "Resend OTP" (the way to try again).
    void OfferResend();
    void Stop(ui::Behaviour& owner);
    bool IsRunning(const ui::Behaviour& owner) const { return owner.IsRunning(running_); }

    // "Resend {0}s" with the seconds left.
    static std::string CountdownLabel(int seconds);

private:
    Routine Run(int seconds);
    void SetButtonReady(bool ready);

    ui::Ref<ui::Text> message_;
    ui::Ref<ui::Button> button_;
    RoutineHandle running_;
};

}  // namespace ludo
