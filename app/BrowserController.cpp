/*
 * Shows a page's title and address in a dialog while the page itself is open in the platform's web
 * view. Build assembles the hidden node tree, and LoadPage fills in the texts, shows the dialog
 * and opens the page. Closing runs in a circle: the button only asks the web view to close, and
 * the web view's callback then reaches Closed, which hides the dialog. The open_ flag separates
 * that path from the dialog being disabled while a page is still open.
 */
#include "app/BrowserController.h"

#include "app/AudioManager.h"
#include "app/DialogBuilder.h"
#include "app/LoaderDialogController.h"
#include "platform/device/NativeStandIns.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"

namespace ludo {

namespace dui = dialog_ui;

BrowserController* BrowserController::Build(ui::Node* parent) {
    ui::Node* root = parent->AddChild(dui::FullScreen("BrowserDialog"));
    root->SetActive(false);
    dui::AddShade(root, "ImgShade", ui::Color{0.05f, 0.02f, 0.12f, 0.96f});
    ui::Node* panel = dui::AddNode(root, "MainPanel", {1080, 1920});
    ui::Image* bar = dui::AddImage(panel, "ImgTitleBar", "", {1080, 170}, {0, 875});
    bar->SetColor(ui::Color{0.165f, 0.071f, 0.376f, 1});
    ui::Text* title = dui::AddText(panel, "TxtTitle", "", 56, {760, 120}, {0, 875});
    title->SetBold(true);
    ui::Button* close = dui::AddButton(panel, "BtnClose", dui::kButtonClose, "", {120, 120}, {455, 875});
    dui::AddImage(panel, "ImgSpinner", dui::kSpinner, {128, 128}, {0, 200})->GetNode()->AddBehaviour<Spinner>();
    dui::AddText(panel, "TxtOpened", "The page is open in your browser:", 40, {940, 70}, {0, 40});
    ui::Text* address = dui::AddText(panel, "TxtAddress", "", 34, {940, 220}, {0, -110}, ui::Color{1.0f, 0.784f, 0.239f, 1});
    address->SetWrap(true);
    dui::AddText(panel, "TxtCloseHint", "Close it here when you are done.", 36, {940, 60}, {0, -280});
    return root->AddBehaviour<BrowserController>(panel, title, address, close);
}

BrowserController::BrowserController(ui::Node* mainPanel, ui::Text* title, ui::Text* address, ui::Button* btnClose)
    : DialogBase(mainPanel), txtTitle_(title), txtAddress_(address), btnClose_(btnClose) {}

BrowserController* BrowserController::Find() {
    auto* screens = ScreenManager::CurrentOrNull();
    ui::Node* root = screens ? screens->ScreenRoot() : nullptr;
    return root ? root->GetBehaviourInChildren<BrowserController>(true) : nullptr;
}

void BrowserController::LoadPage(const std::string& url, const std::string& title) {
    if (txtTitle_) txtTitle_->SetText(title);
    if (txtAddress_) txtAddress_->SetText(url);
    ShowNow();
    // Set before the page opens, so a close callback that arrived during Open would still leave
    // the flag false at the end.
    open_ = true;
    // The callback can outlive this controller, so it holds a Ref and tests it before calling
    // Closed.
    const ui::Ref<BrowserController> self(this);
    WebView::Open(url, title, [self] {
        if (self) self->Closed();
    });
}

void BrowserController::BindButtons() {
    Bind(btnClose_, [] {
        if (!WebView::Close()) LogLine("browser: no page was open");
    });
}

void BrowserController::Closed() {
    // Cleared before hiding: an OnDisable caused by HideNow then finds no open page and does not
    // call WebView::Stop.
    open_ = false;
    HideNow();
    if (AfterClose) AfterClose();
}

void BrowserController::OnDisable() {
    DialogBase::OnDisable();
    // Still true only when the dialog is disabled without going through Closed; AfterClose is not
    // run on this path.
    if (open_) {
        open_ = false;
        WebView::Stop();
    }
}

}  // namespace ludo
