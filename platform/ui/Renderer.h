#pragma once
// Renderer: what the draw pass asks of a drawing backend (SDL, or a recorder in tests).
// Tree::Draw walks the visible tree in drawing order (parent, then children in sibling order)
// and calls these with screen-oriented design units: origin at the canvas's top-left, y down,
// angles clockwise. The backend multiplies by Tree::ScaleFactor() to get window pixels.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Graphic.h"

namespace ludo::ui {

// A rectangle as drawn: `rect` is the unrotated rectangle (top-left x, y; w, h; y down), turned
// by `angle` degrees clockwise about `center` (the node's pivot). flipX/flipY mirror it.
// `scale` is the node's world scale (unsigned): a text is sized by it, so it shrinks and grows
// with its node (a dialog's pop) instead of keeping its font size in a scaled box.
struct DrawQuad {
    Rect rect;
    float angle = 0;
    Vec2 center;
    Vec2 scale{1, 1};
    bool flipX = false;
    bool flipY = false;
};

struct ImageDraw {
    DrawQuad quad;
    std::string_view sprite;  // empty: a plain rectangle of `color`
    Color color;              // alpha already multiplied by the canvas groups above
    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Top;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
};

struct TextDraw {
    DrawQuad quad;
    std::string_view text;
    std::string_view font;
    Color color;
    int fontSize = 40;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool wrap = true;
    bool truncate = false;
    bool bestFit = false;
    int bestFitMin = 10;
    int bestFitMax = 40;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // canvasSize in design units; scaleFactor maps design units to window pixels.
    virtual void BeginFrame(Vec2 canvasSize, float scaleFactor) {}
    virtual void DrawImage(const ImageDraw& image) = 0;
    virtual void DrawText(const TextDraw& text) = 0;
    // Clips everything until the matching PopClip to `rect` (intersected with the outer clip).
    virtual void PushClip(const Rect& rect) = 0;
    virtual void PopClip() = 0;
    virtual void EndFrame() {}
};

// RecordingRenderer: keeps one line per call, for tests ("image GamePlay/dice 10,20 100x100").
class RecordingRenderer final : public Renderer {
public:
    struct Command {
        enum Kind { Image, Text, PushClip, PopClip } kind;
        std::string what;  // sprite path or text content
        Rect rect;
        Color color;
        float angle = 0;
        float fillAmount = 1;
    };
    std::vector<Command> commands;

    void BeginFrame(Vec2 canvasSize, float scaleFactor) override { commands.clear(); }
    void DrawImage(const ImageDraw& image) override;
    void DrawText(const TextDraw& text) override;
    void PushClip(const Rect& rect) override;
    void PopClip() override;
    // The recorded commands, one per line.
    std::string Dump() const;
    // Names of drawn sprites and texts, in order.
    std::vector<std::string> Drawn() const;
};

}  // namespace ludo::ui
