#pragma once
// Graphics: the behaviours a renderer draws. Image (a sprite by resource path, tinted, optionally
// filled) and Text. Setters mark the tree changed so a backend can skip redrawing a still frame.
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Behaviour.h"

namespace ludo::ui {

// Graphic: colour and hit-test switch shared by Image and Text.
class Graphic : public Behaviour {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color color);
    float Alpha() const { return color_.a; }
    void SetAlpha(float alpha) { SetColor(color_.WithAlpha(alpha)); }
    // When false, pointer hit tests pass through this graphic.
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    bool IsGraphic() const override { return true; }

private:
    Color color_ = Color::White();
    bool raycastTarget_ = true;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class FillOrigin { Bottom, Right, Top, Left };  // Radial360 starts here; Horizontal uses Left/Right

class Image : public Graphic {
public:
    Image() = default;
    explicit Image(std::string sprite) : sprite_(std::move(sprite)) {}

    const std::string& Sprite() const { return sprite_; }
    // Resource path such as "GamePlay/pawn_red"; empty draws a plain coloured rectangle.
    void SetSprite(std::string_view sprite);  // copies into the kept buffer (dice faces change every roll)
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method);
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to 0..1
    FillOrigin GetFillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(FillOrigin origin);
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool clockwise);
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on);

    std::unique_ptr<Behaviour> Clone() const override { return std::make_unique<Image>(*this); }

private:
    std::string sprite_;
    FillMethod fillMethod_ = FillMethod::None;
    FillOrigin fillOrigin_ = FillOrigin::Top;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
public:
    Text() = default;
    explicit Text(std::string content) : content_(std::move(content)) {}

    const std::string& Content() const { return content_; }
    void SetText(std::string content);  // UTF-8
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);
    const std::string& Font() const { return font_; }
    void SetFont(std::string font);  // resource path; empty = the backend's default font
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor anchor);
    bool Bold() const { return bold_; }
    void SetBold(bool bold);
    // Wrap: break lines at the rectangle's width; otherwise one line overflowing sideways.
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap);
    // Truncate: lines beyond the rectangle's height are cut; otherwise they overflow.
    bool Truncate() const { return truncate_; }
    void SetTruncate(bool truncate);
    // Best fit: the backend shrinks the font (down to minSize, up to maxSize) to fit.
    bool BestFit() const { return bestFit_; }
    int BestFitMin() const { return bestFitMin_; }
    int BestFitMax() const { return bestFitMax_; }
    void SetBestFit(bool on, int minSize = 10, int maxSize = 40);

    std::unique_ptr<Behaviour> Clone() const override { return std::make_unique<Text>(*this); }

private:
    std::string content_;
    std::string font_;
    int fontSize_ = 40;
    int bestFitMin_ = 10;
    int bestFitMax_ = 40;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
    bool bold_ = false;
    bool wrap_ = true;
    bool truncate_ = false;
    bool bestFit_ = false;
};

// CanvasGroup: fades and locks a whole subtree. Alpha multiplies down the subtree; a group that
// is not interactable makes every selectable below it not interactable; blocksRaycasts false
// lets pointers pass through the subtree.
class CanvasGroup : public Behaviour {
public:
    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha);  // clamped to 0..1
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

    std::unique_ptr<Behaviour> Clone() const override { return std::make_unique<CanvasGroup>(*this); }

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

// Mask: clips the node's subtree (drawing and pointer hits) to the node's rectangle.
class Mask : public Behaviour {
public:
    std::unique_ptr<Behaviour> Clone() const override { return std::make_unique<Mask>(*this); }
};

// Alpha of the node as drawn: the product of the CanvasGroup alphas from the root down.
float EffectiveGroupAlpha(const Node* node);
// False when a CanvasGroup on the node or above is not interactable.
bool GroupsAllowInteraction(const Node* node);

}  // namespace ludo::ui
