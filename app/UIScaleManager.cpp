/*
 * Looks up a scale factor by screen size and applies it to canvases. On being enabled, the
 * component scales its own canvas with the table's factor and then subscribes to scene changes, so
 * that a factor announced later replaces the first. Disabling ends the subscription.
 */
#include "app/UIScaleManager.h"

#include <utility>

#include "app/ApplicationManager.h"
#include "platform/device/Device.h"
#include "platform/screens/ScreenManager.h"

namespace ludo {

UIScaleManager* UIScaleManager::Instance = nullptr;

float UIScaleManager::GetScaleFactor(int width, int height) {
    // The width must match exactly, and the height only separates screens of equal width: 1080 x
    // 2340 gives 0.7, another 1080 gives 0.68, and 1081 falls through to 0.8.
    switch (width) {
        case 320: return 0.14f;
        case 338: return 0.2f;
        case 360: return 0.17f;
        case 480: return height == 854 ? 0.31f : 0.29f;
        case 540: return 0.34f;
        case 600: return 0.37f;
        case 622: return 0.3f;
        case 640: return height == 1136 ? 0.4f : 0.34f;
        case 720: return 0.45f;
        case 750: return 0.47f;
        case 768: return height == 1280 ? 0.47f : 0.37f;
        case 800: return 0.46f;
        case 828: return 0.51f;
        case 1048: return 0.67f;
        case 1080: return height == 2340 ? 0.7f : 0.68f;
        case 1125: return 0.7f;
        case 1200: return height == 1920 ? 0.6f : 0.57f;
        case 1242: return 0.78f;
        case 1440: return height == 2560 || height == 2960 ? 0.9f : 0.78f;
        case 1536: return 0.75f;
        case 1600: return 0.93f;
        case 1824: return 1.0f;
        case 2048: return height == 2732 ? 1.0f : 0.65f;
        default: return 0.8f;
    }
}

float UIScaleManager::GetScaleFactor(int screenWidth, int screenHeight, ScreenOrientation orientation) {
    bool portrait = orientation == ScreenOrientation::Portrait || orientation == ScreenOrientation::PortraitUpsideDown;
    // A landscape screen reported as 2340 x 1080 is looked up as 1080 x 2340. Any orientation
    // other than the two portrait ones is swapped.
    if (!portrait) std::swap(screenWidth, screenHeight);
    return GetScaleFactor(screenWidth, screenHeight);
}

float UIScaleManager::DefaultScaleFactor() {
    const auto& p = Device::Profile();
    return GetScaleFactor(p.ScreenWidth, p.ScreenHeight, p.Orientation);
}

void UIScaleManager::UpdateUIScale(std::span<ui::Tree* const> canvases, float scaleFactor) {
    // Written as a negation so that NaN is refused as well.
    if (!(scaleFactor > 0)) return;  // 0 means "not known yet"; a negative factor is no scale
    for (ui::Tree* canvas : canvases) {
        if (!canvas) continue;
        // Changed as a copy and written back whole, which keeps the scaler's other settings.
        ui::CanvasScaler scaler = canvas->Scaler();
        scaler.mode = ui::CanvasScaler::Mode::ConstantPixelSize;
        scaler.scaleFactor = scaleFactor;
        canvas->SetScaler(scaler);
    }
}

void UIScaleManager::Awake() {
    Instance = this;
    if (auto* screens = ScreenManager::CurrentOrNull()) screens->DontDestroyOnLoad(GetNode());
}

void UIScaleManager::OnEnable() {
    Instance = this;
    ui::Tree* canvas = GetTree();
    UpdateUIScale(std::span(&canvas, 1), DefaultScaleFactor());
    sceneChanged_ = ApplicationManager::OnSceneChanged.AddListener([this](float uiScale) {
        // Asked for at each call and not captured, since the node can move to another tree.
        ui::Tree* tree = GetTree();
        UpdateUIScale(std::span(&tree, 1), uiScale);
    });
}

void UIScaleManager::OnDisable() {
    // The listener captures `this`, so it must not outlast the component.
    ApplicationManager::OnSceneChanged.RemoveListener(sceneChanged_);
    sceneChanged_ = 0;
}

void UIScaleManager::OnDestroy() {
    // Another manager may have taken over the pointer by now, and it must keep it.
    if (Instance == this) Instance = nullptr;
}

}  // namespace ludo
