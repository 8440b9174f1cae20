/*
 * Draws a frame of images and texts with SDL and keeps the draws that do not change in a texture,
 * the layer. Between BeginFrame and EndFrame, DrawImage and DrawText turn canvas units into target
 * pixels, fetch textures from the picture and text caches and pass a Primitive to Submit. Without
 * the layer, Submit emits it at once; with it, Submit stores the draw with its bounds and a hash,
 * and Flush sorts the stored draws into those served by the layer and those drawn live above it.
 * What is seen must equal drawing everything in the order submitted.
 */
#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

namespace ludo::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;

// The world scale of a quad when the draw pass supplies it; texts are sized by it.
template <class Q>
float QuadScale(const Q& q) {
    // The test is made at compile time, so this works for a quad type with or without a scale
    // member. A scale of 0 counts as 1, which keeps it from wiping out the font size.
    if constexpr (requires { q.scale; })
        return std::fabs(q.scale.y) > 0 ? std::fabs(q.scale.y) : 1.0f;
    else
        return 1.0f;
}

SDL_Color ToColor(const ui::Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

SDL_RendererFlip Flip(const ui::DrawQuad& q) {
    int f = SDL_FLIP_NONE;
    if (q.flipX) f |= SDL_FLIP_HORIZONTAL;
    if (q.flipY) f |= SDL_FLIP_VERTICAL;
    return static_cast<SDL_RendererFlip>(f);
}

// The bounding box of `r` turned by `angle` degrees about `pivot`.
SDL_FRect TurnedBounds(const SDL_FRect& r, float angle, SDL_FPoint pivot) {
    if (angle == 0) return r;
    const float c = std::cos(angle * kPi / 180.0f), s = std::sin(angle * kPi / 180.0f);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const SDL_FPoint p : {SDL_FPoint{r.x, r.y}, SDL_FPoint{r.x + r.w, r.y}, SDL_FPoint{r.x, r.y + r.h},
                               SDL_FPoint{r.x + r.w, r.y + r.h}}) {
        const float dx = p.x - pivot.x, dy = p.y - pivot.y;
        // With y pointing down, a positive angle turns clockwise: at 90 degrees a point 10 to the
        // right of the pivot lands 10 below it.
        const float x = pivot.x + dx * c - dy * s, y = pivot.y + dx * s + dy * c;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// A point of the unit square (v down) seen from its centre at `degrees` clockwise from up, on
// the square's edge.
SDL_FPoint EdgePoint(float degrees) {
    const float a = degrees * kPi / 180.0f;
    const float dx = std::sin(a), dy = -std::cos(a);
    // Stretches the direction until its longer component is 0.5: 0 degrees gives (0.5, 0), 45 the
    // corner (1, 0), 90 gives (1, 0.5). The longer component of a unit direction is at least 0.7,
    // so this never divides by zero.
    const float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + dx * t, 0.5f + dy * t};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetsFolder, bool window)
    : renderer_(renderer), pictures_(renderer, assetsFolder / "pictures"), texts_(renderer, assetsFolder / "fonts") {
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
    // The layer needs a window and a renderer that can draw into textures. If the renderer cannot
    // be queried, everything is drawn directly.
    layered_ = known && window && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    softwareDrawn_ = !known || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void SdlRenderer::SetTargetSize(int width, int height) {
    // At least one pixel each way keeps the scale and the later size sums above zero. The layer
    // was drawn for the old size, so it must be drawn anew.
    targetWidth_ = std::max(1, width);
    targetHeight_ = std::max(1, height);
    layerValid_ = false;
}

SDL_FRect SdlRenderer::ToPixels(const ui::Rect& r) const { return {r.x * ppu_, r.y * ppu_, r.w * ppu_, r.h * ppu_}; }

bool SdlRenderer::Clipped(const SDL_FRect& b) const {
    SDL_Rect area{0, 0, targetWidth_, targetHeight_};
    // The top of the stack is already cut to the clips around it (see PushClip), so one test is
    // enough. An empty clip hides everything.
    if (!clips_.empty()) area = clips_.back();
    if (area.w <= 0 || area.h <= 0) return true;
    return b.x + b.w < area.x || b.y + b.h < area.y || b.x > area.x + area.w || b.y > area.y + area.h;
}

void SdlRenderer::BeginFrame(ui::Vec2 canvasSize, float scaleFactor) {
    // Pixels per canvas unit come from the width alone: a 1280 pixel target over a 640 unit canvas
    // gives 2. scaleFactor counts only when the canvas has no width.
    ppu_ = canvasSize.x > 0 ? static_cast<float>(targetWidth_) / canvasSize.x : scaleFactor;
    counts_ = {};
    clips_.clear();
    frame_.clear();
    if (layered_) return;  // cleared, or covered by the layer, when the frame is flushed
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::EndFrame() {
    // Must run before the caches' EndFrame: the stored draws hold plain texture pointers, and the
    // caches may free textures there.
    if (layered_) Flush();
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    pictures_.EndFrame();
    texts_.EndFrame();
}

void SdlRenderer::DrawFan(SDL_Texture* texture, SDL_BlendMode blend, const std::vector<Vertex>& fan, SDL_Color color,
                          float angle, SDL_FPoint pivot) {
    // Emit makes n - 2 triangles of n points, so it relies on getting three or more.
    if (fan.size() < 3) return;
    // SDL_RenderGeometry takes points and no angle, so the turn is worked into the vertices here.
    const float c = std::cos(angle * kPi / 180.0f), s = std::sin(angle * kPi / 180.0f);
    Primitive p;
    p.kind = Primitive::Kind::Geometry;
    p.texture = texture;
    p.blend = blend;
    p.color = color;
    p.vertices.reserve(fan.size());
    for (const Vertex& v : fan) {
        const float dx = v.x - pivot.x, dy = v.y - pivot.y;
        p.vertices.push_back({{pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c}, color, {v.u, v.v}});
    }
    Submit(std::move(p));
}

void SdlRenderer::DrawRadial(SDL_Texture* texture, SDL_BlendMode blend, const SDL_FRect& dst, const ui::ImageDraw& d,
                             SDL_Color color, SDL_FPoint pivot) {
    const float amount = std::clamp(d.fillAmount, 0.0f, 1.0f);
    float start = 0;
    switch (d.fillOrigin) {
        case ui::FillOrigin::Top: start = 0; break;
        case ui::FillOrigin::Right: start = 90; break;
        case ui::FillOrigin::Bottom: start = 180; break;
        case ui::FillOrigin::Left: start = 270; break;
    }
    const float sweep = amount * 360.0f * (d.fillClockwise ? 1.0f : -1.0f);
    const float end = start + sweep;
    // The filled sector in the picture's own square (u, v), as a fan from the centre: the edge
    // point at the start, every corner passed, the edge point at the end.
    std::vector<SDL_FPoint> uv{{0.5f, 0.5f}, EdgePoint(start)};
    float at = start;
    // A full circle passes four corners, so the guard only bounds the loop.
    for (int guard = 0; guard < 8; ++guard) {
        // Corners lie at 45, 135, 225 and 315 degrees. Half a clockwise fill from the top runs
        // from 0 to 180: it passes 45 and 135 and stops at 225, so the fan is centre, top middle,
        // both right corners, bottom middle. The 1e-4 makes a corner just reached count as passed,
        // so the next step moves on from it.
        const float next = d.fillClockwise ? 45.0f + 90.0f * (std::floor((at - 45.0f) / 90.0f + 1e-4f) + 1.0f)
                                           : 45.0f + 90.0f * (std::ceil((at - 45.0f) / 90.0f - 1e-4f) - 1.0f);
        if (d.fillClockwise ? next >= end : next <= end) break;
        uv.push_back(EdgePoint(next));
        at = next;
    }
    uv.push_back(EdgePoint(end));
    std::vector<Vertex> fan;
    fan.reserve(uv.size());
    for (const SDL_FPoint& p : uv) {
        // Only the position is mirrored, not the texture point, so a flipped picture is also
        // filled from the mirrored side.
        const float px = d.quad.flipX ? 1 - p.x : p.x;
        const float py = d.quad.flipY ? 1 - p.y : p.y;
        fan.push_back({dst.x + px * dst.w, dst.y + py * dst.h, p.x, p.y});
    }
    DrawFan(texture, blend, fan, color, d.quad.angle, pivot);
}

void SdlRenderer::DrawImage(const ui::ImageDraw& d) {
    SDL_FRect dst = ToPixels(d.quad.rect);
    const SDL_FPoint pivot{d.quad.center.x * ppu_, d.quad.center.y * ppu_};
    const SDL_Color color = ToColor(d.color);
    // Tested before the picture is fetched, so one outside the clip costs no decoding and its
    // texture is left to age in the cache.
    if (color.a == 0 || dst.w <= 0 || dst.h <= 0 || Clipped(TurnedBounds(dst, d.quad.angle, pivot))) {
        ++counts_.skipped;
        return;
    }
    // An amount of 1 or more is the whole picture and takes the plain path below.
    const bool filled = d.fillMethod != ui::FillMethod::None && d.fillAmount < 1;
    if (filled && d.fillAmount <= 0) {
        ++counts_.skipped;
        return;
    }
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    if (!d.sprite.empty()) {
        const PictureCache::Picture* pic = pictures_.Get(d.sprite, dst.w, dst.h);
        if (!pic) {
            ++counts_.skipped;
            return;
        }
        texture = pic->texture;
        // Blending can be left out only when neither the picture nor the tint lets anything below
        // show through.
        blend = pic->opaque && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (d.preserveAspect && pic->height > 0) {
            // The picture's own size gives the aspect; the texture's whole-pixel width and height
            // may be rounded.
            const SDL_Point natural = pictures_.NaturalSize(d.sprite);
            const float aspect = natural.y > 0 ? static_cast<float>(natural.x) / static_cast<float>(natural.y)
                                               : static_cast<float>(pic->width) / static_cast<float>(pic->height);
            // Fits the picture inside the box and centres it: a 2:1 picture in a 300 x 100 box
            // becomes 200 x 100, moved right by 50.
            if (dst.w / dst.h > aspect) {
                const float w = dst.h * aspect;
                dst.x += (dst.w - w) * 0.5f;
                dst.w = w;
            } else {
                const float h = dst.w / aspect;
                dst.y += (dst.h - h) * 0.5f;
                dst.h = h;
            }
        }
    }
    ++counts_.images;

    if (!filled) {
        // A fill has no angle, so a turned plain rectangle goes on to the fan at the end.
        if (!texture && d.quad.angle == 0) {
            Primitive p;
            p.kind = Primitive::Kind::Fill;
            p.color = color;
            p.dst = dst;
            Submit(std::move(p));
            return;
        }
        if (texture) {
            int tw = 0, th = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
            // When texture and target agree to within half a pixel, nearest sampling copies the
            // pixels without softening them. ChangedAreas also relies on this mode: such a picture
            // may be cut at the edge of an area.
            const bool exact = d.quad.angle == 0 && std::abs(dst.w - static_cast<float>(tw)) < 0.5f &&
                               std::abs(dst.h - static_cast<float>(th)) < 0.5f;
            Submit(CopyOf(texture, blend, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear, color, dst, d.quad, pivot));
            return;
        }
    }
    if (d.fillMethod == ui::FillMethod::Radial360 && filled) {
        DrawRadial(texture, blend, dst, d, color, pivot);
        return;
    }
    // A turned plain rectangle, or a horizontal / vertical fill: the kept part of the picture's
    // square (u, v; v down), placed with the quad's mirroring.
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    // At 0.25, a fill from the left keeps u from 0 to 0.25, and one from the right keeps 0.75 to
    // 1.
    if (filled && d.fillMethod == ui::FillMethod::Horizontal) {
        if (d.fillOrigin == ui::FillOrigin::Right)
            u0 = 1 - d.fillAmount;
        else
            u1 = d.fillAmount;
    } else if (filled && d.fillMethod == ui::FillMethod::Vertical) {
        if (d.fillOrigin == ui::FillOrigin::Top)
            v1 = d.fillAmount;
        else
            v0 = 1 - d.fillAmount;
    }
    auto place = [&](float u, float v) {
        const float px = d.quad.flipX ? 1 - u : u;
        const float py = d.quad.flipY ? 1 - v : v;
        return Vertex{dst.x + px * dst.w, dst.y + py * dst.h, u, v};
    };
    // The corners go round the rectangle, so the fan's two triangles cover it; another order would
    // fold them over each other.
    DrawFan(texture, blend, {place(u0, v0), place(u1, v0), place(u1, v1), place(u0, v1)}, color, d.quad.angle, pivot);
}

void SdlRenderer::DrawText(const ui::TextDraw& d) {
    const SDL_FRect box = ToPixels(d.quad.rect);
    const SDL_FPoint pivot{d.quad.center.x * ppu_, d.quad.center.y * ppu_};
    const SDL_Color color = ToColor(d.color);
    if (color.a == 0 || d.text.empty()) {
        ++counts_.skipped;
        return;
    }
    const float unit = ppu_ * QuadScale(d.quad);
    TextRequest r;
    r.text = d.text;
    r.font = d.font;
    r.bold = d.bold;
    r.wrapWidth = d.wrap ? std::max(1, static_cast<int>(box.w)) : 0;
    r.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(d.fontSize) * unit)));
    if (d.bestFit) {
        const int lo = std::max(1, static_cast<int>(std::lround(static_cast<float>(d.bestFitMin) * unit)));
        // Never below lo, so FitSize gets a proper range even when the two limits are swapped.
        const int hi = std::max(lo, static_cast<int>(std::lround(static_cast<float>(d.bestFitMax) * unit)));
        r.pixelSize = texts_.FitSize(r, lo, hi, static_cast<int>(std::ceil(box.w)), static_cast<int>(std::ceil(box.h)));
    }
    if (r.pixelSize < 3) {
        ++counts_.skipped;
        return;
    }
    if (d.truncate) {
        const int skip = std::max(1, texts_.LineSkip(r.font, r.pixelSize, r.bold));
        r.maxLines = static_cast<int>(box.h + 0.5f) / skip;
        if (r.maxLines <= 0) {
            ++counts_.skipped;
            return;
        }
    }
    // The alignment is read as a 3 x 3 grid, row by row: 5 is column 2 and row 1, so right and
    // middle. The order of the enum's values matters here.
    const int column = static_cast<int>(d.alignment) % 3;
    const int row = static_cast<int>(d.alignment) / 3;
    r.align = column == 0 ? LineAlign::Left : column == 1 ? LineAlign::Center : LineAlign::Right;
    const TextCache::Block* block = texts_.Get(r);
    if (!block || !block->texture) {
        ++counts_.skipped;
        return;
    }
    SDL_FRect dst{box.x, box.y, static_cast<float>(block->width), static_cast<float>(block->height)};
    if (column == 1) dst.x = box.x + (box.w - dst.w) * 0.5f;
    if (column == 2) dst.x = box.x + box.w - dst.w;
    if (row == 1) dst.y = box.y + (box.h - dst.h) * 0.5f;
    if (row == 2) dst.y = box.y + box.h - dst.h;
    if (d.quad.angle == 0) {
        // Whole pixels keep glyph edges sharp.
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
    }
    // Tested only now, unlike in DrawImage, because the laid out text may be larger than its box
    // or sit elsewhere in it.
    if (Clipped(TurnedBounds(dst, d.quad.angle, pivot))) {
        ++counts_.skipped;
        return;
    }
    ++counts_.texts;
    Submit(CopyOf(block->texture, SDL_BLENDMODE_BLEND, SDL_ScaleModeLinear, color, dst, d.quad, pivot));
}

SdlRenderer::Primitive SdlRenderer::CopyOf(SDL_Texture* texture, SDL_BlendMode blend, SDL_ScaleMode scale,
                                           SDL_Color color, const SDL_FRect& dst, const ui::DrawQuad& quad,
                                           SDL_FPoint pivot) {
    Primitive p;
    p.kind = Primitive::Kind::Copy;
    p.texture = texture;
    p.blend = blend;
    p.scale = scale;
    p.color = color;
    p.dst = dst;
    p.angle = quad.angle;
    // SDL measures the turning centre from the corner of dst: pivot x 50 with dst x 30 gives 20.
    // Submit adds the corner back to find the bounds.
    p.center = {pivot.x - dst.x, pivot.y - dst.y};
    p.flip = Flip(quad);
    return p;
}

void SdlRenderer::PushClip(const ui::Rect& rect) {
    const SDL_FRect f = ToPixels(rect);
    // Rounds outwards, so partly covered pixels stay visible: x 10.4 with width 5.2 becomes 10 to
    // 16.
    SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)), 0, 0};
    r.w = static_cast<int>(std::ceil(f.x + f.w)) - r.x;
    r.h = static_cast<int>(std::ceil(f.y + f.h)) - r.y;
    const SDL_Rect outer = clips_.empty() ? SDL_Rect{0, 0, targetWidth_, targetHeight_} : clips_.back();
    SDL_Rect inside{0, 0, 0, 0};
    if (!SDL_IntersectRect(&r, &outer, &inside)) inside = {0, 0, 0, 0};
    // Pushed even when empty, so every PushClip pairs with one PopClip and clips nested in an
    // empty one stay empty.
    clips_.push_back(inside);
    // An empty clip draws nothing: the draws check it themselves (SDL treats 0 x 0 as "no clip").
    if (!layered_ && inside.w > 0 && inside.h > 0) SDL_RenderSetClipRect(renderer_, &inside);
}

void SdlRenderer::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    // With the layer on, each draw carries a copy of its clip, so the renderer's own clip is left
    // to Flush and Emit.
    if (!layered_) SDL_RenderSetClipRect(renderer_, clips_.empty() ? nullptr : &clips_.back());
}

namespace {

constexpr int kSteadyDrawnFrames = 3;  // drawn frames unchanged before a draw joins the layer

// Mixes the bytes of each value into one running hash. Submit adds a draw field by field, not as a
// whole struct, because padding bytes between members could make equal draws hash differently.
struct KeyHash {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void Add(const T& v) {
        const auto* b = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof(T); ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
};

SDL_FRect Union(const SDL_FRect& a, float x, float y) {
    const float x0 = std::min(a.x, x), y0 = std::min(a.y, y);
    const float x1 = std::max(a.x + a.w, x), y1 = std::max(a.y + a.h, y);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void SdlRenderer::Submit(Primitive p) {
    if (!clips_.empty()) {
        p.clipped = true;
        // Copied, because by the time Flush emits the draw the clip stack has moved on.
        p.clip = clips_.back();
    }
    if (!layered_) {
        Emit(p);
        return;
    }
    // What it may touch: its turned box (or its points), inside the clip, a pixel wider for
    // filtering.
    SDL_FRect b{0, 0, 0, 0};
    if (p.kind == Primitive::Kind::Geometry) {
        // Starts at a real point, so the box does not reach to the origin; DrawFan lets through no
        // fewer than three vertices.
        b = {p.vertices[0].position.x, p.vertices[0].position.y, 0, 0};
        for (const SDL_Vertex& v : p.vertices) b = Union(b, v.position.x, v.position.y);
    } else if (p.kind == Primitive::Kind::Copy) {
        b = TurnedBounds(p.dst, static_cast<float>(p.angle), {p.dst.x + p.center.x, p.dst.y + p.center.y});
    } else {
        b = p.dst;
    }
    // The 3 makes up for the start moved left by up to two pixels and leaves one beyond the far
    // edge: 10.6 to 14.8 becomes 9 to 17.
    b = {std::floor(b.x) - 1, std::floor(b.y) - 1, std::ceil(b.w) + 3, std::ceil(b.h) + 3};
    if (p.clipped) {
        const float x0 = std::max(b.x, static_cast<float>(p.clip.x)), y0 = std::max(b.y, static_cast<float>(p.clip.y));
        const float x1 = std::min(b.x + b.w, static_cast<float>(p.clip.x + p.clip.w));
        const float y1 = std::min(b.y + b.h, static_cast<float>(p.clip.y + p.clip.h));
        b = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    p.bounds = b;
    // The key stands for how the draw looks. A new Primitive field that changes its pixels must be
    // added here, or Flush takes a changed draw for a steady one and keeps showing the old pixels.
    // The bounds are left out because they follow from the other fields.
    KeyHash k;
    k.Add(p.kind);
    k.Add(p.texture);
    k.Add(p.blend);
    k.Add(p.scale);
    k.Add(p.color);
    k.Add(p.dst);
    k.Add(p.angle);
    k.Add(p.center);
    k.Add(p.flip);
    k.Add(p.clipped);
    if (p.clipped) k.Add(p.clip);
    for (const SDL_Vertex& v : p.vertices) {
        k.Add(v.position);
        k.Add(v.color);
        k.Add(v.tex_coord);
    }
    p.key = k.h;
    frame_.push_back(std::move(p));
}

void SdlRenderer::Emit(const Primitive& p, const SDL_Rect* within) {
    // Three cases: an area of the layer cuts the draw's own clip further, a stored draw sets its
    // own clip, and a direct draw uses the clip PushClip and PopClip have set.
    if (within) {
        SDL_Rect clip = *within;
        if (p.clipped && !SDL_IntersectRect(&p.clip, within, &clip)) return;
        SDL_RenderSetClipRect(renderer_, &clip);
    } else if (layered_) {
        SDL_RenderSetClipRect(renderer_, p.clipped ? &p.clip : nullptr);
    }
    switch (p.kind) {
        case Primitive::Kind::Fill:
            SDL_SetRenderDrawColor(renderer_, p.color.r, p.color.g, p.color.b, p.color.a);
            SDL_RenderFillRectF(renderer_, &p.dst);
            break;
        case Primitive::Kind::Copy:
            // Blend, tint, alpha and scaling belong to the texture, which several draws may share,
            // so they are set before each copy.
            SDL_SetTextureBlendMode(p.texture, p.blend);
            SDL_SetTextureColorMod(p.texture, p.color.r, p.color.g, p.color.b);
            SDL_SetTextureAlphaMod(p.texture, p.color.a);
            SDL_SetTextureScaleMode(p.texture, p.scale);
            SDL_RenderCopyExF(renderer_, p.texture, nullptr, &p.dst, p.angle, &p.center, p.flip);
            break;
        case Primitive::Kind::Geometry: {
            if (p.texture) SDL_SetTextureBlendMode(p.texture, p.blend);
            std::vector<int> indices;
            indices.reserve((p.vertices.size() - 2) * 3);
            // Four points give the triangles 0 1 2 and 0 2 3.
            for (size_t i = 1; i + 1 < p.vertices.size(); ++i) {
                indices.push_back(0);
                indices.push_back(static_cast<int>(i));
                indices.push_back(static_cast<int>(i + 1));
            }
            SDL_RenderGeometry(renderer_, p.texture, p.vertices.data(), static_cast<int>(p.vertices.size()),
                               indices.data(), static_cast<int>(indices.size()));
            break;
        }
    }
}

bool SdlRenderer::Overlaps(const SDL_FRect& a, const SDL_FRect& b) const {
    // Boxes that only share an edge do not overlap; the bounds compared here were already widened
    // by Submit.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

namespace {

constexpr size_t kMostChangedAreas = 12;
constexpr double kMostChangedShare = 0.4;  // of the layer's pixels; more: draw it all anew

SDL_Rect PixelsOf(const SDL_FRect& b) {
    const int x0 = static_cast<int>(std::floor(b.x)), y0 = static_cast<int>(std::floor(b.y));
    const int x1 = static_cast<int>(std::ceil(b.x + b.w)), y1 = static_cast<int>(std::ceil(b.y + b.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Adds `r` to `areas`, merging every area it touches into one.
void AddArea(std::vector<SDL_Rect>& areas, SDL_Rect r) {
    // A merged area may reach areas already passed, so the scan starts over after each merge. The
    // list thus stays free of overlaps, and ChangedAreas can add up the pixels without counting
    // one twice.
    for (size_t i = 0; i < areas.size();) {
        if (SDL_HasIntersection(&areas[i], &r)) {
            SDL_UnionRect(&areas[i], &r, &r);
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    areas.push_back(r);
}

}  // namespace

// Collects in `areas` the parts of the layer to draw again and answers whether doing only those is
// right and worthwhile. On false the caller redraws the whole layer and ignores `areas`.
bool SdlRenderer::ChangedAreas(const std::vector<LayerDraw>& next, const std::vector<char>& live,
                               std::vector<SDL_Rect>& areas) const {
    // Draws in one set and not the other mark their areas; the draws in both must keep their
    // order, or the pixels where they overlap could differ anywhere.
    std::unordered_map<uint64_t, int> balance;
    for (const LayerDraw& d : layerDraws_) ++balance[d.key];
    // A key ends at 0 when it occurs equally often in both lists. With two equal draws before and
    // one now it ends at 1, and every draw with that key is marked.
    for (const LayerDraw& d : next) --balance[d.key];
    std::vector<uint64_t> keptBefore, keptNow;
    const SDL_Rect target{0, 0, targetWidth_, targetHeight_};
    auto mark = [&](const LayerDraw& d) {
        SDL_Rect r = PixelsOf(d.bounds);
        if (SDL_IntersectRect(&r, &target, &r)) AddArea(areas, r);
    };
    for (const LayerDraw& d : layerDraws_) {
        if (balance[d.key] == 0) keptBefore.push_back(d.key);
        else mark(d);
    }
    for (const LayerDraw& d : next) {
        if (balance[d.key] == 0) keptNow.push_back(d.key);
        else mark(d);
    }
    if (keptBefore != keptNow) return false;
    // SDL's own renderer scales a picture cut by an area's edge from a rounded part of it, so it
    // may sample its pixels a little differently from the whole picture drawn before: such a
    // picture is drawn whole. (Turned and mirrored pictures are scaled whole before they are
    // cut; a GL's clip never changes how a picture is sampled.)
    for (bool grown = softwareDrawn_; grown;) {
        // Adding one whole picture can make the areas cut into another, so the scan repeats until
        // a pass adds nothing. A picture added once lies whole in one area and does not set it off
        // again.
        grown = false;
        for (size_t i = 0; i < frame_.size() && !grown; ++i) {
            const Primitive& p = frame_[i];
            if (live[i] || p.kind != Primitive::Kind::Copy || p.scale == SDL_ScaleModeNearest || p.angle != 0 ||
                p.flip != SDL_FLIP_NONE)
                continue;
            SDL_Rect whole = PixelsOf(p.bounds);
            if (!SDL_IntersectRect(&whole, &target, &whole)) continue;
            for (const SDL_Rect& a : areas) {
                SDL_Rect both;
                if (SDL_IntersectRect(&a, &whole, &both) && !(both.w == whole.w && both.h == whole.h)) {
                    AddArea(areas, whole);
                    grown = true;
                    break;
                }
            }
        }
    }
    double pixels = 0;
    for (const SDL_Rect& a : areas) pixels += static_cast<double>(a.w) * a.h;
    // A 1000 x 500 target allows 200000 changed pixels in at most 12 areas; beyond either limit
    // the whole layer is drawn in one go.
    return areas.size() <= kMostChangedAreas &&
           pixels <= kMostChangedShare * static_cast<double>(targetWidth_) * targetHeight_;
}

void SdlRenderer::Flush() {
    // Steady draws: unchanged for a few drawn frames in a row.
    std::unordered_map<uint64_t, int> seen;
    seen.reserve(frame_.size());
    for (const Primitive& p : frame_) {
        // The map is built from this frame's draws alone, so a draw that is absent for one frame
        // starts again at 1. Equal draws within a frame count once, since emplace keeps the first.
        const auto before = steadyFrames_.find(p.key);
        seen.emplace(p.key, before == steadyFrames_.end() ? 1 : before->second + 1);
    }
    steadyFrames_ = std::move(seen);
    // Live: what changed, and every steady draw over something live drawn before it.
    std::vector<char> live(frame_.size(), 0);
    std::vector<SDL_FRect> liveBounds;
    std::vector<LayerDraw> layerDraws;
    for (size_t i = 0; i < frame_.size(); ++i) {
        const Primitive& p = frame_[i];
        bool isLive = steadyFrames_[p.key] < kSteadyDrawnFrames;
        // The layer is copied under all live draws, so a steady draw left in it would slip below
        // the live one it should cover.
        for (size_t j = 0; !isLive && j < liveBounds.size(); ++j) isLive = Overlaps(liveBounds[j], p.bounds);
        live[i] = isLive;
        if (isLive)
            liveBounds.push_back(p.bounds);
        else
            layerDraws.push_back({p.key, p.bounds});
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    bool useLayer = !layerDraws.empty();
    // While the list of steady draws stays the same, the layer of an earlier frame is reused and
    // costs a single copy.
    if (useLayer && (!layerValid_ || layerDraws != layerDraws_)) {
        int w = 0, h = 0;
        if (layer_) SDL_QueryTexture(layer_.get(), nullptr, nullptr, &w, &h);
        std::vector<SDL_Rect> areas;
        const bool partly = layer_ && layerValid_ && w == targetWidth_ && h == targetHeight_ &&
                            ChangedAreas(layerDraws, live, areas);
        if (!layer_ || w != targetWidth_ || h != targetHeight_)
            layer_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, targetWidth_,
                                           targetHeight_));
        layerValid_ = layer_ && SDL_SetRenderTarget(renderer_, layer_.get()) == 0;
        if (layerValid_) {
            if (partly) {
                for (const SDL_Rect& a : areas) {
                    SDL_RenderSetClipRect(renderer_, &a);
                    // Without blending, the fill replaces the old pixels outright. SDL_RenderClear
                    // would not do here: it ignores the clip and would wipe the whole layer.
                    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
                    SDL_RenderFillRect(renderer_, &a);
                    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                    const SDL_FRect area{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.w),
                                         static_cast<float>(a.h)};
                    // The fill removed everything in the area, so unchanged draws that reach into
                    // it are drawn again too, in their order and cut to the area.
                    for (size_t i = 0; i < frame_.size(); ++i)
                        if (!live[i] && Overlaps(frame_[i].bounds, area)) Emit(frame_[i], &a);
                }
            } else {
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                SDL_RenderSetClipRect(renderer_, nullptr);
                SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
                SDL_RenderClear(renderer_);
                for (size_t i = 0; i < frame_.size(); ++i)
                    if (!live[i]) Emit(frame_[i]);
            }
            // Back to the window, or the live draws below would end up in the layer.
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            layerDraws_ = std::move(layerDraws);
            ++layerRedraws_;
            if (partly) ++layerPartRedraws_;
        } else {
            // No drawing into textures after all: draw in order from now on.
            layer_.reset();
            layered_ = false;
            useLayer = false;
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (useLayer) {
        counts_.fromLayer = static_cast<int>(layerDraws_.size());
        // The layer already holds the clear colour and has the target's size, so an unblended copy
        // replaces every pixel and this branch needs no clear.
        SDL_SetTextureBlendMode(layer_.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(layer_.get(), 255, 255, 255);
        SDL_SetTextureAlphaMod(layer_.get(), 255);
        SDL_SetTextureScaleMode(layer_.get(), SDL_ScaleModeNearest);
        SDL_RenderCopy(renderer_, layer_.get(), nullptr, nullptr);
    } else {
        SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
        SDL_RenderClear(renderer_);
    }
    // Layering may have been given up just above, yet the stored draws still need their own clips
    // in this frame. The flag is therefore raised for the loop and then put back; without a layer
    // the loop emits steady and live draws alike.
    const bool wasLayered = layered_;
    layered_ = true;  // Emit sets each draw's clip
    for (size_t i = 0; i < frame_.size(); ++i)
        if (live[i] || !useLayer) Emit(frame_[i]);
    layered_ = wasLayered;
    frame_.clear();
}

}  // namespace ludo::sdl
