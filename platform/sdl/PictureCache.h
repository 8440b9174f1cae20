#pragma once
// PictureCache: the app's pictures as textures of one SDL renderer, looked up by resource path
// ("GamePlay/pawn_red" -> <pictures>/GamePlay/pawn_red.svg, else .png or .jpg; the first
// segments match without regard to case, so "Default/User/1" finds default/User/1.svg). A path
// with an extension names a file as it is (a downloaded picture in the cache folder).
//
// SVG pictures are rasterised at the size they are drawn: a picture drawn at a steady size (or
// drawn for the first time) gets a texture of exactly that size; while its size keeps changing
// (a scale animation) it is drawn from textures of quarter-octave bucket sizes, so an animation
// rasterises a handful of textures, each once. Raster pictures are decoded once. A texture not
// drawn for 240 drawn frames is freed (a screen left behind, an animation's in-between sizes);
// textures not used in the current frame are freed, oldest first, when the cache holds more than
// its budget. A picture that cannot be found or read
// is reported once (a log line) and draws nothing. Internal to platform/sdl; main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sdl/SdlCommon.h"

namespace ludo::sdl {

class PictureCache {
public:
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0;   // texture pixels
        int height = 0;
        // Every pixel fully opaque: drawn at full opacity it needs no blending (a software GL
        // fills a screen-sized picture much faster without it).
        bool opaque = false;
    };
    struct Stats {
        int rasterised = 0;   // SVG rasterisations (one per path and bucket while cached)
        int decoded = 0;      // raster files decoded
        int hits = 0;         // lookups served by a cached texture
        int missing = 0;      // paths that could not be found or read
        int textures = 0;     // textures held now
        size_t bytes = 0;     // their pixel bytes
    };

    PictureCache(SDL_Renderer* renderer, std::filesystem::path picturesFolder);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // A texture of `sprite` fit to be drawn at about pixelWidth x pixelHeight (window pixels);
    // null when the picture is missing. The pointer stays valid until the next EndFrame.
    const Picture* Get(std::string_view sprite, float pixelWidth, float pixelHeight);
    // The picture's own size (an SVG's width and height), or 0 x 0 when it is missing.
    SDL_Point NaturalSize(std::string_view sprite);
    // Frees least recently drawn textures while over budget (never those of this frame).
    void EndFrame();
    void SetBudget(size_t bytes) { budget_ = bytes; }
    // Frees every texture (sources stay known).
    void Clear();
    const Stats& GetStats() const;

    // The quarter-octave bucket width (pixels) used for an SVG drawn `neededWidth` wide.
    static int BucketWidth(float neededWidth);

private:
    struct Source {
        std::filesystem::path file;
        bool found = false;
        bool svg = false;
        std::string bytes;     // the SVG text, kept for re-rasterising at other sizes
        SDL_Point natural{0, 0};
        bool reported = false;
        int textures = 0;  // cached textures of this picture
        struct Seen {
            uint64_t lastFrame = 0;
            int frames = 0;  // consecutive frames that asked for this width
        };
        std::map<int, Seen> sizes;  // exact widths asked for lately
    };
    struct Entry {
        TexturePtr texture;
        Picture picture;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
        Source* source = nullptr;
    };

    Source& Lookup(std::string_view sprite);
    std::filesystem::path Resolve(std::string_view sprite) const;
    void Load(Source& source);
    Entry* Make(Source& source, const std::string& key, SurfacePtr surface);

    SDL_Renderer* renderer_;
    std::filesystem::path pictures_;
    std::unordered_map<std::string, Source> sources_;
    std::unordered_map<std::string, Entry> entries_;  // key: path + '#' + bucket width
    uint64_t frame_ = 1;
    size_t budget_ = 160u * 1024u * 1024u;
    mutable Stats stats_;
};

}  // namespace ludo::sdl
