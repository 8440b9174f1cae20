/*
 * Shows the lobby's text notices and its paged banners. Both dialogs are built hidden and filled
 * before the base class brings them up, because handlers are bound on showing. The notice only
 * swaps its two texts, while the banner dialog throws its pages away and builds new ones for each
 * list. The banner list and the page buttons are parallel: the handler of button i opens the
 * address of banner i.
 */
#include "screens/lobby/NoticeDialogs.h"

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/LoaderDialogController.h"
#include "platform/device/Device.h"
#include "screens/game/InGameWidgets.h"

namespace ludo {

namespace dui = dialog_ui;
using ui::Vec2;

// ---- notice -----------------------------------------------------------------------------------

NoticeDialogController* NoticeDialogController::Build(ui::Node* parent) {
    // The root stays inactive until InitDialog brings the dialog up.
    ui::Node* root = parent->AddChild(dui::FullScreen("NoticeDialog"));
    root->SetActive(false);
    ingame::DialogWindow w = ingame::AddDialogWindow(root, "Notice", {940, 1100});
    ui::Button* close = ingame::AddCloseButton(w.mainPanel);
    ui::Image* page = dui::AddImage(w.mainPanel, "ImgMessage", ingame::InGamePictures::PanelDark, {820, 880}, {0, -60});
    page->SetRaycastTarget(false);
    ui::Text* message = dui::AddText(page->GetNode(), "TxtMessage", "", 40, {760, 820});
    // Longer texts read from the top left corner, and what does not fit the 760 by 820 box is cut
    // off.
    message->SetAlignment(ui::TextAnchor::UpperLeft);
    message->SetTruncate(true);
    return root->AddBehaviour<NoticeDialogController>(w.mainPanel, w.title, message, close, w.btnOff);
}

NoticeDialogController::NoticeDialogController(ui::Node* mainPanel, ui::Text* title, ui::Text* message,
                                               ui::Button* btnClose, ui::Button* btnOff)
    : DialogBase(mainPanel), txtTitle_(title), txtMessage_(message), btnClose_(btnClose), btnOff_(btnOff) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

// The texts are set first, so the dialog never appears with those of the previous notice.
void NoticeDialogController::InitDialog(const std::string& title, const std::string& message) {
    if (txtTitle_) txtTitle_->SetText(title);
    if (txtMessage_) txtMessage_->SetText(message);
    DialogBase::InitDialog();
}

// Returns a reference, so the fallback for a missing text has to be a static string that outlives
// the call.
const std::string& NoticeDialogController::Message() const {
    static const std::string none;
    return txtMessage_ ? txtMessage_->Content() : none;
}

void NoticeDialogController::BindButtons() {
    Bind(btnClose_, [this] { Close(); });
    Bind(btnOff_, [this] { Close(); });
}

// The loader is hidden along with the dialog, provided the dialog manager exists.
void NoticeDialogController::Close() {
    HideDialog();
    if (auto* dialogs = ApplicationDialogManager::Instance) dialogs->HideDataLoader();
}

// ---- banners ----------------------------------------------------------------------------------

BannerDialogController* BannerDialogController::Build(ui::Node* parent) {
    ui::Node* root = parent->AddChild(dui::FullScreen("bannerDialog"));
    root->SetActive(false);
    dui::AddShade(root, "ImgShade");
    ui::Node* panel = dui::AddImage(root, "MainPanel", dui::kDialogFrame, {980, 760})->GetNode();
    ui::Image* view = dui::AddImage(panel, "BannerPages", "", {900, 600}, {0, -30});
    // The view has no picture of its own and a clear colour; its node serves as the masked window
    // in which the pages move.
    view->SetColor(ui::Color::Clear());
    view->GetNode()->AddBehaviour<ui::Mask>();
    auto* pages = view->GetNode()->AddBehaviour<ui::PagedView>();
    // An empty content node is set from the start; ShowBanners destroys it and puts a filled one
    // in its place.
    pages->SetContent(view->GetNode()->CreateChild("Pages"));
    ui::Button* close = ingame::AddCloseButton(panel);
    return root->AddBehaviour<BannerDialogController>(panel, pages, close);
}

BannerDialogController::BannerDialogController(ui::Node* mainPanel, ui::PagedView* pages, ui::Button* btnClose)
    : DialogBase(mainPanel), pages_(pages), btnClose_(btnClose) {}

// Copies the list first, because BindButtons later reads the addresses from banners_. An empty
// list ends here, and the old pages stay in the hidden dialog until the next list that has
// entries.
void BannerDialogController::ShowBanners(const std::vector<BannerDataModel>& banners) {
    banners_ = banners;
    if (banners_.empty()) {
        HideNow();
        return;
    }
    HideNow();  // the pages are rebuilt: their handlers go first
    if (ui::Node* old = pages_->Content()) old->Destroy();
    ui::Node* content = pages_->GetNode()->CreateChild("Pages");
    // These pointers belong to the pages just destroyed.
    pageButtons_.clear();
    for (size_t i = 0; i < banners_.size(); ++i) {
        ui::Node* page = content->CreateChild("Page " + std::to_string(i + 1));
        ui::Image* picture = page->AddBehaviour<ui::Image>("banner_notfound");
        picture->SetPreserveAspect(true);
        pageButtons_.push_back(page->AddBehaviour<ui::Button>());
        ui::Node* loading = dui::AddImage(page, "ImgLoading", dui::kSpinner, {120, 120})->GetNode();
        loading->AddBehaviour<Spinner>();
        // The fetch can end after the pages have been rebuilt, so the callback holds a checked
        // reference instead of a plain pointer to the mark.
        const ui::NodeRef mark(loading);
        ApplicationManager::GetImageFromURL(banners_[i].Img, picture, [mark] {
            if (ui::Node* n = mark.Get()) n->SetActive(false);
        });
        // The label must not take the press meant for the page button beneath it.
        dui::AddText(page, "TxtTitle", "Page " + std::to_string(i + 1), 34, {300, 50}, {0, -270})
            ->SetRaycastTarget(false);
    }
    pages_->SetContent(content);
    pages_->GoToPage(0);
    // An interval of 0 turns automatic paging off, as for a single banner. InitDialog comes last
    // because it binds the page buttons collected above.
    pages_->SetAutoAdvance(banners_.size() > 1 ? kPageSeconds : 0);
    InitDialog();
}

void BannerDialogController::BindButtons() {
    // Paging is stopped first, so the pages do not go on turning in a closed dialog.
    Bind(btnClose_, [this] {
        pages_->SetAutoAdvance(0);
        HideDialog();
    });
    for (size_t i = 0; i < pageButtons_.size() && i < banners_.size(); ++i) {
        // The handler gets its own copy of the address, so it does not depend on banners_, which
        // the next list overwrites. A banner without an address keeps its button, but a press does
        // nothing.
        const std::string url = banners_[i].Url;
        Bind(pageButtons_[i], [url] {
            if (!url.empty()) Device::OpenURL(url);
        });
    }
}

}  // namespace ludo
