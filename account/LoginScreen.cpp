#include "account/LoginScreen.h"

#include "account/LoginDialogController.h"
#include "account/ScreenWidgets.h"

namespace ludo {

LoginDialogController* BuildLoginScreen(ui::Node& root) {
    screen_ui::AddBackground(&root, "UI/Backgrounds/login_bg");
    dialog_ui::AddImage(&root, "ImgLogo", dialog_ui::kAppLogo, {640, 448}, {0, 690})->SetRaycastTarget(false);
    return LoginDialogController::Build(&root);
}

}  // namespace ludo
