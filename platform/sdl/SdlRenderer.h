#pragma once
// SdlRenderer: the draw pass's backend over one SDL renderer. Design units become window pixels
// by one factor per frame (target width / canvas width). Pictures come from a PictureCache
// (rasterised at their drawn size), texts from a TextCache; both are tinted with the drawing
// colour, whose alpha already holds the canvas groups' opacity. Rotation is about the node's
// pivot (clockwise on screen), mirrored quads flip the texture, clip rectangles nest
// (intersected), horizontal and vertical fills crop the picture and a radial fill is drawn as a
// triangle fan over the picture (the turn-timer ring).
//
// In a window (on a renderer that draws into textures) the frame is drawn in two
// layers: what has stayed the same for a few drawn frames (the background, the board, pawns at
// rest) is kept in one window-sized texture, drawn anew only when that set changes, and each
// frame is that texture's one opaque copy plus what moves or changed, in their order. A steady
// draw that follows and overlaps a changing one is drawn live with it, so what each pixel shows
// is the same as drawing everything in order. When the steady set changes, only the areas where
// it changed are drawn anew (a pawn that came to rest: its square, not the window). Far fewer
// pixels are blended this way.
// Headless (`window` false: drawn only when asked) everything is drawn in order, as it comes.
// Internal to platform/sdl; main thread only.
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "platform/sdl/PictureCache.h"
#include "platform/sdl/SdlCommon.h"
#include "platform/sdl/TextCache.h"
#include "platform/ui/Renderer.h"

namespace ludo::sdl {

class SdlRenderer final : public ui::Renderer {
public:
    struct FrameCounts {
        int images = 0;
        int texts = 0;
        int skipped = 0;  // clipped out, fully transparent or missing
        int fromLayer = 0;  // draws shown by the steady layer's copy
    };

    // `assetsFolder` holds pictures/ and (optionally) fonts/.
    SdlRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetsFolder, bool window);

    void SetClearColor(SDL_Color color) { clear_ = color; }
    // Pixels of the render target; set before each frame (the window may have been resized).
    void SetTargetSize(int width, int height);

    void BeginFrame(ui::Vec2 canvasSize, float scaleFactor) override;
    void DrawImage(const ui::ImageDraw& image) override;
    void DrawText(const ui::TextDraw& text) override;
    void PushClip(const ui::Rect& rect) override;
    void PopClip() override;
    void EndFrame() override;

    float PixelsPerUnit() const { return ppu_; }
    PictureCache& Pictures() { return pictures_; }
    TextCache& Texts() { return texts_; }
    const FrameCounts& LastFrame() const { return counts_; }
    int LayerRedraws() const { return layerRedraws_; }
    int LayerPartRedraws() const { return layerPartRedraws_; }

private:
    struct Vertex {
        float x, y, u, v;
    };
    // One SDL draw call with the state it needs.
    struct Primitive {
        enum class Kind { Fill, Copy, Geometry } kind = Kind::Fill;
        SDL_Texture* texture = nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_ScaleMode scale = SDL_ScaleModeLinear;
        SDL_Color color{255, 255, 255, 255};
        SDL_FRect dst{0, 0, 0, 0};
        double angle = 0;
        SDL_FPoint center{0, 0};
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        std::vector<SDL_Vertex> vertices;  // Geometry: a fan around vertex 0
        bool clipped = false;
        SDL_Rect clip{0, 0, 0, 0};
        SDL_FRect bounds{0, 0, 0, 0};  // what it may touch, in target pixels
        uint64_t key = 0;              // all of the above that shows
    };
    // A steady draw the layer holds.
    struct LayerDraw {
        uint64_t key = 0;
        SDL_FRect bounds{0, 0, 0, 0};
        bool operator==(const LayerDraw& o) const { return key == o.key; }
    };
    // A picture's copy onto `dst`, turned and mirrored as `quad` says about `pivot` (pixels).
    static Primitive CopyOf(SDL_Texture* texture, SDL_BlendMode blend, SDL_ScaleMode scale, SDL_Color color,
                            const SDL_FRect& dst, const ui::DrawQuad& quad, SDL_FPoint pivot);
    void Submit(Primitive p);
    // Draws `p`; in a window, inside its own clip and, when given, inside `within` as well.
    void Emit(const Primitive& p, const SDL_Rect* within = nullptr);
    void Flush();
    // The parts of the layer that differ between what it holds and `next` (this frame's steady
    // draws: those of frame_ not `live`): false when the whole layer is better drawn anew.
    bool ChangedAreas(const std::vector<LayerDraw>& next, const std::vector<char>& live,
                      std::vector<SDL_Rect>& areas) const;
    bool Overlaps(const SDL_FRect& a, const SDL_FRect& b) const;
    SDL_FRect ToPixels(const ui::Rect& r) const;
    bool Clipped(const SDL_FRect& bounds) const;
    // Draws a textured (or plain, texture null) polygon given as a fan around vertex 0, each
    // point turned by `angle` degrees clockwise about `pivot` (pixels).
    void DrawFan(SDL_Texture* texture, SDL_BlendMode blend, const std::vector<Vertex>& fan, SDL_Color color, float angle,
                 SDL_FPoint pivot);
    void DrawRadial(SDL_Texture* texture, SDL_BlendMode blend, const SDL_FRect& dst, const ui::ImageDraw& d,
                    SDL_Color color, SDL_FPoint pivot);

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    SDL_Color clear_{0, 0, 0, 255};
    int targetWidth_ = 1;
    int targetHeight_ = 1;
    float ppu_ = 1;
    std::vector<SDL_Rect> clips_;
    FrameCounts counts_;
    // The two-layer drawing (see the top).
    bool layered_ = false;
    bool softwareDrawn_ = true;  // SDL's own renderer (not a GL)
    std::vector<Primitive> frame_;                     // this frame's draws, in order
    std::unordered_map<uint64_t, int> steadyFrames_;   // draw key -> drawn frames in a row
    TexturePtr layer_;                                 // the steady draws, window-sized
    std::vector<LayerDraw> layerDraws_;                // what the layer holds, in order
    bool layerValid_ = false;
    int layerRedraws_ = 0;
    int layerPartRedraws_ = 0;
};

}  // namespace ludo::sdl
