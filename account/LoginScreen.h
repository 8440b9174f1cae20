#pragma once
// The "_Login" screen's node tree: background, logo and the login panel (LoginDialogController),
// whose showing steps run when the screen is attached. Main thread only.
namespace ludo {

namespace ui {
class Node;
}
class LoginDialogController;

LoginDialogController* BuildLoginScreen(ui::Node& root);

}  // namespace ludo
