#pragma once
// PixelPerfect: a canvas scaler that derives its factor from a reference size: the canvas
// camera's pixel size when it has a camera, else the screen, or the target display's rendering
// size when the canvas targets a display other than the first and that display exists. With a
// reference resolution (rw, rh) and that size (w, h):
//   MatchWidthOrHeight: 2 ^ lerp(log2(w / rw), log2(h / rh), match)
//   Expand:             min(w / rw, h / rh)
//   Shrink:             max(w / rw, h / rh)
// As a behaviour it applies the factor to its canvas when enabled and whenever the screen size
// changes. Main thread only.
#include <optional>
#include <span>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Geometry.h"

namespace ludo {

class PixelPerfect : public ui::Behaviour {
public:
    enum class ScreenMatchMode : int { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    // The size the factor is measured against. `targetDisplay` counts from 0; `displays` are
    // the rendering sizes of the connected displays.
    static ui::Vec2 ReferenceSize(std::optional<ui::Vec2> cameraPixels, ui::Vec2 screen, int targetDisplay,
                                  std::span<const ui::Vec2> displays);
    // The factor for `size` against `referenceResolution`; 1 when either has a side that is not
    // positive (nothing sensible to fit).
    static float ScaleFactor(ui::Vec2 size, ui::Vec2 referenceResolution, ScreenMatchMode mode, float matchWidthOrHeight);

    ui::Vec2 referenceResolution{1080, 1920};
    ScreenMatchMode matchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;

    // The factor for the canvas now (its screen size, no camera, the first display).
    float CurrentScaleFactor() const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Apply();
    ui::Vec2 appliedFor_{-1, -1};
};

}  // namespace ludo
