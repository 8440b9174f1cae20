/*
 * Builds the sign-in tree from back to front: background, then a design frame holding the logo and
 * the panels, then a node for the social login behaviour. Linking comes after building, because
 * login and registration each need a pointer to the other.
 */
#include "screens/signin/LoginScreen.h"

#include "screens/signin/ForgotPasswordDialogController.h"
#include "screens/signin/LoginDialogController.h"
#include "screens/signin/OtpLoginVerificationDialogController.h"
#include "screens/signin/OtpVerificationDialogController.h"
#include "screens/signin/RegistrationDialogController.h"
#include "screens/signin/ScreenWidgets.h"
#include "screens/signin/SocialLogin.h"

namespace ludo {

LoginDialogController* BuildLoginScreen(ui::Node& root) {
    screen_ui::AddBackground(&root, "UI/Backgrounds/login_bg");
    ui::Node* content = screen_ui::AddDesignFrame(&root);
    dialog_ui::AddImage(content, "ImgLogo", dialog_ui::kAppLogo, {640, 448}, {0, 690})->SetRaycastTarget(false);
    LoginDialogController* login = LoginDialogController::Build(content);
    // The other panels start hidden, in front of the login panel when opened.
    auto* registration = RegistrationDialogController::Build(content);
    auto* otpRegistration = OtpVerificationDialogController::Build(content);
    auto* otpLogin = OtpLoginVerificationDialogController::Build(content);
    auto* forgotPin = ForgotPasswordDialogController::Build(content);
    registration->SetLinks(login, otpRegistration);
    // The braces fill LoginDialogController::Links by position (otpLogin, registration,
    // forgotPin), so this order has to follow the struct's declaration.
    login->SetLinks({otpLogin, registration, forgotPin});
    root.CreateChild("SocialLogin")->AddBehaviour<SocialLogin>();
    return login;
}

}  // namespace ludo
