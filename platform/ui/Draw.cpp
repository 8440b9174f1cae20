// Tree::Draw and the recording renderer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Tree.h"

namespace ludo::ui {

namespace {

// Walks the nodes depth first in the tree's y-up coordinates; Quad and ScreenBounds convert to the
// y-down ones the renderer gets, where y = canvasHeight - world y.
struct DrawWalk {
    Renderer& renderer;
    float canvasHeight;

    // Gives the rectangle as it lies unrotated around the pivot, with the rotation kept apart in
    // angle. With canvasHeight 1920, a pivot at world (100, 200), no scaling and local {-50, -20,
    // 100, 40}, center is (100, 1720) and rect is {50, 1700, 100, 40}.
    DrawQuad Quad(const Affine2& world, const Rect& local) const {
        const Vec2 pivot = world.Apply({0, 0});
        const Vec2 s = world.AxisScale();
        const float sx = std::fabs(s.x), sy = std::fabs(s.y);
        DrawQuad q;
        q.center = {pivot.x, canvasHeight - pivot.y};
        q.scale = {sx, sy};
        q.flipX = s.x < 0;
        q.flipY = s.y < 0;
        const float left = q.flipX ? -(local.x + local.w) : local.x;
        // Mirroring about the pivot swaps the edges: a local y span of -10..30 becomes -30..10, so
        // the top is -local.y = 10.
        const float top = q.flipY ? -local.y : local.y + local.h;
        q.rect = {q.center.x + left * sx, q.center.y - top * sy, local.w * sx, local.h * sy};
        // The sign turns with the y axis: 30 degrees counter-clockwise in the tree is passed as
        // -30.
        q.angle = -world.RotationDegrees();
        return q;
    }

    // Rotation can make any corner the outermost, so all four are compared. The result stays
    // axis-aligned: a 100 x 100 mask turned 45 degrees clips to about 141 x 141.
    Rect ScreenBounds(const Affine2& world, const Rect& r) const {
        const Vec2 c[4] = {world.Apply({r.x, r.y}), world.Apply({r.x + r.w, r.y}), world.Apply({r.x, r.y + r.h}),
                           world.Apply({r.x + r.w, r.y + r.h})};
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (const Vec2& v : c) {
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y);
            y1 = std::max(y1, v.y);
        }
        return {x0, canvasHeight - y1, x1 - x0, y1 - y0};
    }

    // Draws a node's own graphics, then its children over them. alpha is passed by value, so a
    // group's fade reaches its subtree but not its siblings.
    void Visit(const Node* n, const Affine2& parentWorld, Vec2 parentSize, float alpha) {
        if (!n->ActiveInHierarchy()) return;
        const Affine2 world = parentWorld * n->LocalTransformIn(parentSize);
        const Vec2 size = n->SizeIn(parentSize);
        if (const CanvasGroup* g = n->GetBehaviour<CanvasGroup>(); g && g->Enabled()) alpha *= g->Alpha();
        // Leaves before PushClip, so each push still meets its PopClip. Only group alpha counts
        // here: an image whose own colour is transparent still has its children visited.
        if (alpha <= 0) return;
        // The local origin is the pivot: a 100 x 40 node with pivot (0.5, 0.5) starts at (-50,
        // -20).
        const Rect local{-n->Pivot().x * size.x, -n->Pivot().y * size.y, size.x, size.y};
        const Mask* mask = n->GetBehaviour<Mask>();
        const bool clip = mask && mask->Enabled();
        // Pushed ahead of the node's own graphics, so the mask clips those as well as the
        // children.
        if (clip) renderer.PushClip(ScreenBounds(world, local));
        for (int i = 0; i < n->BehaviourCount(); ++i) {
            const Behaviour* b = n->BehaviourAt(i);
            if (!b->IsActiveAndEnabled()) continue;
            if (const auto* img = dynamic_cast<const Image*>(b)) {
                ImageDraw d;
                d.quad = Quad(world, local);
                d.sprite = img->Sprite();
                d.color = img->GetColor();
                // An image alpha of 0.5 under two groups of 0.5 is drawn at 0.125.
                d.color.a *= alpha;
                d.fillMethod = img->GetFillMethod();
                d.fillOrigin = img->GetFillOrigin();
                d.fillAmount = img->FillAmount();
                d.fillClockwise = img->FillClockwise();
                d.preserveAspect = img->PreserveAspect();
                renderer.DrawImage(d);
            } else if (const auto* txt = dynamic_cast<const Text*>(b)) {
                if (txt->Content().empty()) continue;
                TextDraw d;
                d.quad = Quad(world, local);
                d.text = txt->Content();
                d.font = txt->Font();
                d.color = txt->GetColor();
                d.color.a *= alpha;
                d.fontSize = txt->FontSize();
                d.alignment = txt->Alignment();
                d.bold = txt->Bold();
                d.wrap = txt->Wrap();
                d.truncate = txt->Truncate();
                d.bestFit = txt->BestFit();
                d.bestFitMin = txt->BestFitMin();
                d.bestFitMax = txt->BestFitMax();
                renderer.DrawText(d);
            }
        }
        for (int i = 0; i < n->ChildCount(); ++i) Visit(n->Child(i), world, size, alpha);
        if (clip) renderer.PopClip();
    }
};

}  // namespace

// The root has no parent, so the walk starts from the identity transform, a zero parent size and
// full alpha.
void Tree::Draw(Renderer& renderer) const {
    const Vec2 canvas = CanvasSize();
    renderer.BeginFrame(canvas, scale_);
    DrawWalk walk{renderer, canvas.y};
    walk.Visit(root_.get(), Affine2{}, Vec2{}, 1.0f);
    renderer.EndFrame();
}

// --- RecordingRenderer ---------------------------------------------------------------------

void RecordingRenderer::DrawImage(const ImageDraw& image) {
    commands.push_back({Command::Image, std::string(image.sprite), image.quad.rect, image.color, image.quad.angle,
                        image.fillAmount});
}

void RecordingRenderer::DrawText(const TextDraw& text) {
    commands.push_back({Command::Text, std::string(text.text), text.quad.rect, text.color, text.quad.angle, 1});
}

void RecordingRenderer::PushClip(const Rect& rect) { commands.push_back({Command::PushClip, "", rect, {}, 0, 1}); }

void RecordingRenderer::PopClip() { commands.push_back({Command::PopClip, "", {}, {}, 0, 1}); }

// Writes one line per command in call order, such as "image GamePlay/pawn_red 50,1700 100x40
// a=1.00". Angle and fill amount are recorded but not printed.
std::string RecordingRenderer::Dump() const {
    std::string out;
    char line[256];
    for (const Command& c : commands) {
        const char* kind = c.kind == Command::Image ? "image" : c.kind == Command::Text ? "text"
                         : c.kind == Command::PushClip ? "clip" : "unclip";
        std::snprintf(line, sizeof line, "%s %s %.0f,%.0f %.0fx%.0f a=%.2f\n", kind, c.what.c_str(), c.rect.x,
                      c.rect.y, c.rect.w, c.rect.h, c.color.a);
        out += line;
    }
    return out;
}

// Keeps draw order and skips clip commands; an image without a sprite adds an empty string.
std::vector<std::string> RecordingRenderer::Drawn() const {
    std::vector<std::string> out;
    for (const Command& c : commands)
        if (c.kind == Command::Image || c.kind == Command::Text) out.push_back(c.what);
    return out;
}

}  // namespace ludo::ui
