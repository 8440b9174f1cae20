// The in-app browser: a full-screen dialog around the platform's web view. On the desktop the
// web view is a stand-in (the page opens in the system browser; the dialog names it), and it
// closes through this dialog's BtnClose or the stand-in's own close.
#include "app/PreferenceManager.h"
#include "net/RpcController.h"
#include "platform/device/NativeStandIns.h"
#include "screens/ScreenActions.h"
#include "screens/wallet/WalletDialogs.h"

namespace ludo {

void WalletDialog::OnDisable() {
    auto subscriptions = std::exchange(subscriptions_, {});
    for (auto& remove : subscriptions) remove();
    DialogBase::OnDisable();
}

BrowserController::BrowserController(const Parts& parts) : DialogBase(parts.mainPanel), parts_(parts) {
    Instance = this;
}

BrowserController::~BrowserController() {
    if (Instance == this) Instance = nullptr;
}

void BrowserController::LoadPage(const std::string& url, const std::string& title) {
    if (parts_.txtTitle) parts_.txtTitle->SetText(title);
    if (parts_.txtAddress) parts_.txtAddress->SetText(url);
    ShowNow();
    const ui::Ref<BrowserController> self(this);
    // The web view closes on its own too (the person's close on the phone, close-browser here).
    WebView::Open(url, title, [self] {
        if (self) self->Closed();
    });
}

void BrowserController::BindButtons() {
    Bind(parts_.btnClose, [this] {
        if (WebView::IsOpen()) WebView::Close();  // runs Closed
        else Closed();
    });
}

void BrowserController::Closed() {
    HideNow();
    // The page may have changed the balance (a payment): refresh the profile and the lobby.
    auto* rpc = RpcController::Instance();
    const auto user = PreferenceManager::GetUserProfile();
    if (rpc && user) rpc->GetUserData(user->UserId, {});
}

void BrowserController::OnDisable() {
    // Hidden by other means (a screen change): the page stops without the refresh.
    WebView::Stop();
    DialogBase::OnDisable();
}

}  // namespace ludo
