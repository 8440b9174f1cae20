/*
 * Keeps a canvas scaled to fit a reference resolution. OnEnable and Update both lead to Apply,
 * which notes the screen size and gives the tree a constant pixel size factor. Update repeats this
 * only when the size differs from the noted one.
 */
#include "app/PixelPerfect.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Tree.h"

namespace ludo {

ui::Vec2 PixelPerfect::ReferenceSize(std::optional<ui::Vec2> cameraPixels, ui::Vec2 screen, int targetDisplay,
                                     std::span<const ui::Vec2> displays) {
    ui::Vec2 size = cameraPixels ? *cameraPixels : screen;
    if (targetDisplay > 0 && targetDisplay < static_cast<int>(displays.size())) size = displays[targetDisplay];
    return size;
}

float PixelPerfect::ScaleFactor(ui::Vec2 size, ui::Vec2 reference, ScreenMatchMode mode, float match) {
    // Written as a negated test so that NaN also yields 1; it guards the divisions and logarithms
    // below.
    if (!(size.x > 0 && size.y > 0 && reference.x > 0 && reference.y > 0)) return 1;
    float rx = size.x / reference.x;
    float ry = size.y / reference.y;
    switch (mode) {
        case ScreenMatchMode::Expand: return std::min(rx, ry);
        case ScreenMatchMode::Shrink: return std::max(rx, ry);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            float t = std::clamp(match, 0.0f, 1.0f);
            float logWidth = std::log2(rx);
            float logHeight = std::log2(ry);
            // Blending logarithms lets opposite ratios cancel: rx 2, ry 0.5 and t 0.5 give 2^0 =
            // 1, where a plain average gives 1.25.
            return std::exp2(logWidth + (logHeight - logWidth) * t);
        }
    }
}

float PixelPerfect::CurrentScaleFactor() const {
    ui::Tree* tree = GetTree();
    if (!tree) return 1;
    return ScaleFactor(ReferenceSize(std::nullopt, tree->ScreenSize(), 0, {}), referenceResolution, matchMode,
                       matchWidthOrHeight);
}

void PixelPerfect::Apply() {
    ui::Tree* tree = GetTree();
    if (!tree) return;
    appliedFor_ = tree->ScreenSize();
    // Starts from the current scaler so that its other settings survive.
    ui::CanvasScaler scaler = tree->Scaler();
    scaler.mode = ui::CanvasScaler::Mode::ConstantPixelSize;
    scaler.scaleFactor = CurrentScaleFactor();
    tree->SetScaler(scaler);
}

void PixelPerfect::OnEnable() { Apply(); }

void PixelPerfect::Update() {
    ui::Tree* tree = GetTree();
    if (tree && !(tree->ScreenSize() == appliedFor_)) Apply();
}

}  // namespace ludo
