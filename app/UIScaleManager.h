#pragma once
// UIScaleManager: fits the interface to the screen with one constant scale factor: first from
// the built-in table by resolution (when it becomes active), then from every ratio that
// ApplicationManager::OnSceneChanged announces (the back end's, after screen changes).
// It moves its node to the persistent root when it awakes, so it survives screen changes; no
// state of its own besides its subscription.
// Main thread only.
#include <span>

#include "core/Result.h"
#include "platform/device/DeviceProfile.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"
#include "platform/ui/Tree.h"

namespace ludo {

class UIScaleManager : public ui::Behaviour {
public:
    // The one manager, while active.
    static UIScaleManager* Instance;

    // The table's factor for a screen of `width` (short side) x `height` (long side) pixels.
    static float GetScaleFactor(int width, int height);
    // The table's factor for a screen as the device reports it: in portrait (either way up) the
    // sides as given, in landscape swapped.
    static float GetScaleFactor(int screenWidth, int screenHeight, ScreenOrientation orientation);
    // The factor for the device profile's screen.
    static float DefaultScaleFactor();
    // Switches every canvas to constant-pixel-size scaling with this factor (hidden nodes
    // included: the factor belongs to the canvas, not to a node).
    static void UpdateUIScale(std::span<ui::Tree* const> canvases, float scaleFactor);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    ListenerId sceneChanged_ = 0;
};

}  // namespace ludo
