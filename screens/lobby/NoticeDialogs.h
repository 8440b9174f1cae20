#pragma once
// The lobby's two message dialogs.
//
// NoticeDialogController ("NoticeDialog"): a title and a text, used for the server's notice
// ("Notice") and for the leaderboard rules ("Rules"). It slides in from the left; BtnClose and
// the shade BtnOff play the click sound, slide it out and hide the data loader.
//
// BannerDialogController ("bannerDialog"): the server's banners, one page each in a paged view
// ("Page 1", "Page 2", ...; pages turn by themselves when there is more than one). Each page
// shows a loading mark until the attempt to fetch its picture has ended ("banner_notfound" when
// there is none); a press on a page opens the banner's address. BtnClose hides it; an empty list
// hides it. Main thread only.
#include <string>
#include <vector>

#include "app/DialogBase.h"
#include "core/wire/AccountRecords.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class NoticeDialogController final : public DialogBase {
public:
    static NoticeDialogController* Build(ui::Node* parent);
    NoticeDialogController(ui::Node* mainPanel, ui::Text* title, ui::Text* message, ui::Button* btnClose,
                           ui::Button* btnOff);

    void InitDialog(const std::string& title, const std::string& message);
    const std::string& Message() const;

protected:
    void BindButtons() override;

private:
    void Close();
    ui::Text* txtTitle_;
    ui::Text* txtMessage_;
    ui::Button* btnClose_;
    ui::Button* btnOff_;
};

class BannerDialogController final : public DialogBase {
public:
    static constexpr double kPageSeconds = 3;

    static BannerDialogController* Build(ui::Node* parent);
    BannerDialogController(ui::Node* mainPanel, ui::PagedView* pages, ui::Button* btnClose);

    // Builds the pages and shows the dialog; an empty list hides it.
    void ShowBanners(const std::vector<BannerDataModel>& banners);
    ui::PagedView* Pages() const { return pages_; }

protected:
    void BindButtons() override;

private:
    ui::PagedView* pages_;
    ui::Button* btnClose_;
    std::vector<BannerDataModel> banners_;
    std::vector<ui::Button*> pageButtons_;
};

}  // namespace ludo
