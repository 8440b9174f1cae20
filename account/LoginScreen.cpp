/*
 * Builds the sign-in page: the background goes straight on the root, while logo and login panel
 * share the design frame on top.
 */
#include "account/LoginScreen.h"

#include "account/LoginDialogController.h"
#include "account/ScreenWidgets.h"

namespace ludo {

LoginDialogController* BuildLoginScreen(ui::Node& root) {
    screen_ui::AddBackground(&root, "UI/Backgrounds/login_bg");
    ui::Node* content = screen_ui::AddDesignFrame(&root);
    dialog_ui::AddImage(content, "ImgLogo", dialog_ui::kAppLogo, {640, 448}, {0, 690})->SetRaycastTarget(false);
    return LoginDialogController::Build(content);
}

}  // namespace ludo
