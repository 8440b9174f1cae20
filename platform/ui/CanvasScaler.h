#pragma once
// CanvasScaler: how design units map to window pixels.
//   ScaleWithScreenSize: the reference resolution (1080 x 1920) fits the window, matching its
//     width (match 0), its height (match 1) or a blend in between (geometric mean of the ratios).
//   ConstantPixelSize: one fixed factor (what a per-device scale table sets).
// The canvas then measures window size / factor in design units; anchors stretch to it.
#include "platform/ui/Geometry.h"

namespace ludo::ui {

struct CanvasScaler {
    enum class Mode { ScaleWithScreenSize, ConstantPixelSize };
    Mode mode = Mode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  // 0 = width, 1 = height
    float scaleFactor = 1;         // ConstantPixelSize only

    // Window pixels per design unit for a window of `screenPixels`.
    float ComputeScale(Vec2 screenPixels) const;
};

}  // namespace ludo::ui
