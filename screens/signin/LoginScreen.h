#pragma once
// The "_Login" screen's node tree: background, logo, the login panel (LoginDialogController),
// whose showing steps run when the screen is attached, and the panels it leads to, built hidden
// (registration, registration OTP, login OTP, forgotten PIN), plus the Facebook login facility
// (SocialLogin). Main thread only.
namespace ludo {

namespace ui {
class Node;
}
class LoginDialogController;

LoginDialogController* BuildLoginScreen(ui::Node& root);

}  // namespace ludo
