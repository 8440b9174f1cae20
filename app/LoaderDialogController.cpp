/*
 * Builds and drives two blocking overlays, one with a message and moving dots, one with a spinner
 * alone. Build creates the nodes hidden, and the show and hide methods then switch the root node
 * on and off. Neither counts its calls, so one hide ends however many shows came before. The dots
 * run in a coroutine that is held by a handle and also watches a static flag; StopDots resets
 * both.
 */
#include "app/LoaderDialogController.h"

#include "app/DialogBuilder.h"

namespace ludo {

namespace dui = dialog_ui;
using ui::Node;

// --- spinner ------------------------------------------------------------------------------

void Spinner::OnEnable() {
    // Twelve steps of 30 degrees make a full turn, which takes 1.2 s at 0.1 s a step.
    InvokeRepeating("Spin", StepSeconds, StepSeconds, [this] { GetNode()->SetRotation(GetNode()->Rotation() - 30); });
}

void Spinner::OnDisable() { CancelInvoke("Spin"); }

// --- loader -------------------------------------------------------------------------------

LoaderDialogController* LoaderDialogController::Build(Node* parent) {
    Node* root = parent->AddChild(dui::FullScreen("LoaderDialog"));
    // Switched off before the children are added, so building shows nothing.
    root->SetActive(false);
    dui::AddShade(root, "ImgShade", {0, 0, 0, 0.75f});
    Node* logo = dui::AddImage(root, "ImgAppLogo", dui::kAppLogo, {800, 560}, {0, 420})->GetNode();
    dui::AddImage(root, "ImgSpinner", dui::kSpinner, {128, 128}, {0, -40})->GetNode()->AddBehaviour<Spinner>();
    ui::Text* message = dui::AddText(root, "TxtLoading", "", 48, {900, 80}, {0, -170}, dui::kTitleColour);
    ui::Text* dots = dui::AddText(root, "TxtLoadingDot", "", 64, {300, 60}, {0, -235}, dui::kTitleColour);
    dots->GetNode()->SetActive(false);
    return root->AddBehaviour<LoaderDialogController>(message, dots, logo);
}

void LoaderDialogController::ShowLoader(std::string_view message, bool onStartUpScreen) {
    Node* root = GetNode();
    // Moves it behind its siblings in order, so that it draws over those added since the last
    // call.
    root->SetAsLastSibling();
    root->SetActive(true);
    if (!onStartUpScreen)
        if (Node* logo = imgAppLogo_.Get()) logo->SetActive(false);
    if (ui::Text* text = txtLoading_.Get()) text->SetText(std::string(message));
    if (ui::Text* dots = txtLoadingDot_.Get()) dots->GetNode()->SetActive(false);
    // Ends the routine of an earlier call; otherwise two routines would write to the same text.
    StopDots();
    if (message.empty()) return;
    // The dots belong to a message: they are shown whenever the routine writes them.
    if (ui::Text* dots = txtLoadingDot_.Get()) dots->GetNode()->SetActive(true);
    // Must be set before the routine starts: its loop tests the flag first and would end without
    // writing a dot.
    IsStartLoadar = true;
    dots_ = StartCoroutine(Dots());
}

void LoaderDialogController::HideLoader() {
    if (!IsShown()) return;
    StopDots();
    GetNode()->SetActive(false);
}

// Looks at the node's own switch, not at whether its parents are active.
bool LoaderDialogController::IsShown() const { return GetNode() && GetNode()->ActiveSelf(); }

Routine LoaderDialogController::Dots() {
    // The count goes 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1.
    for (int count = 1; IsStartLoadar; count = count % 3 + 1) {
        if (ui::Text* dots = txtLoadingDot_.Get()) dots->SetText(std::string(static_cast<size_t>(count), '.'));
        co_await Wait(DotSeconds);
    }
}

// Can be called with no routine running: the cleared handle makes a repeated call harmless.
void LoaderDialogController::StopDots() {
    IsStartLoadar = false;
    if (dots_) StopCoroutine(dots_);
    dots_ = {};
}

// Also keeps the static flag from staying set after the loader is gone.
void LoaderDialogController::OnDestroy() { StopDots(); }

// --- data loader --------------------------------------------------------------------------

DataLoaderDialogController* DataLoaderDialogController::Build(Node* parent) {
    Node* root = parent->AddChild(dui::FullScreen("DataLoaderDialog"));
    root->SetActive(false);
    dui::AddShade(root, "ImgShade", {0, 0, 0, 0.35f});
    dui::AddImage(root, "ImgSpinner", dui::kSpinner, {128, 128})->GetNode()->AddBehaviour<Spinner>();
    return root->AddBehaviour<DataLoaderDialogController>();
}

void DataLoaderDialogController::ShowDataLoader() {
    GetNode()->SetAsLastSibling();
    GetNode()->SetActive(true);
}

void DataLoaderDialogController::HideDataLoader() {
    if (IsShown()) GetNode()->SetActive(false);
}

bool DataLoaderDialogController::IsShown() const { return GetNode() && GetNode()->ActiveSelf(); }

}  // namespace ludo
