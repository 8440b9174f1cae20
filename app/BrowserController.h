#pragma once
// BrowserController: the in-app browser dialog ("BrowserDialog") that the profile (ledger, team
// pages), the shop (payment page) and the match's rules page open. LoadPage(url, title) sets
// TxtTitle, shows the dialog and opens the address in the platform's web view (on the desktop
// the system browser, see WebView); the dialog names the address it shows. BtnClose plays the
// click sound and closes the web view; when the web view closes (that button, or the person
// closing it another way) the dialog hides and AfterClose runs (the screens set it to ask for
// the profile, so a balance changed on the page shows). Hidden by other means, it stops the web
// view without AfterClose. Main thread only.
#include <functional>
#include <string>

#include "app/DialogBase.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class BrowserController final : public DialogBase {
public:
    // What follows a close of the page (the screens' profile refresh).
    static inline std::function<void()> AfterClose;

    static BrowserController* Build(ui::Node* parent);
    BrowserController(ui::Node* mainPanel, ui::Text* title, ui::Text* address, ui::Button* btnClose);

    void LoadPage(const std::string& url, const std::string& title);
    // The browser of the loaded screen, or null.
    static BrowserController* Find();

protected:
    void BindButtons() override;
    void OnDisable() override;

private:
    void Closed();

    ui::Text* txtTitle_;
    ui::Text* txtAddress_;
    ui::Button* btnClose_;
    bool open_ = false;
};

}  // namespace ludo
