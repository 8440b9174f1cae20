/*
 * Turns resource paths into textures of one renderer and decides how long each lives. Get asks
 * Lookup, which resolves a path once and remembers the outcome, then chooses a cache key; on a
 * miss it decodes the file, or rasterises the kept SVG text, and Make stores the texture. An entry
 * points back to its source and is counted there, so whatever removes an entry must also lower
 * that count and stats_.bytes. frame_ is the clock for both the steady-size test and the freeing
 * of textures, so EndFrame belongs after each drawn frame.
 */
#include "platform/sdl/PictureCache.h"

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/media/PictureFiles.h"
#include "platform/time/Log.h"

namespace ludo::sdl {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxRasterWidth = 4096;
constexpr int kSteadyFrames = 3;  // frames at one size before it gets its own texture
constexpr uint64_t kIdleFrames = 240;      // drawn frames unused before a texture is freed
constexpr uint64_t kIdleCheckFrames = 60;  // how often that is looked at

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The number of attribute `name` inside the root <svg ...> tag ("1080", "1080px"); 0 when absent.
float SvgAttribute(std::string_view tag, std::string_view name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        // White space must come before the name, so "width" is not taken from inside
        // "stroke-width".
        const bool wordStart = at == 0 || std::isspace(static_cast<unsigned char>(tag[at - 1]));
        size_t p = at + name.size();
        // Moved past the match before any test, so each continue searches further on and the loop
        // ends.
        at = p;
        if (!wordStart) continue;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        // strtof needs a terminated string, hence the short copy; it stops at the first character
        // that is no part of a number.
        const std::string value(tag.substr(p + 1, 32));
        return std::strtof(value.c_str(), nullptr);
    }
    return 0;
}

// The picture's size in whole pixels: width and height when both are positive, else the last two
// numbers of viewBox ("0 0 24 48" gives 24 x 48). {0, 0} makes Load rasterise once to learn the
// size.
SDL_Point SvgSize(std::string_view text) {
    const size_t open = text.find("<svg");
    if (open == std::string_view::npos) return {0, 0};
    const size_t close = text.find('>', open);
    const std::string_view tag = text.substr(open, close == std::string_view::npos ? 512 : close - open);
    float w = SvgAttribute(tag, "width");
    float h = SvgAttribute(tag, "height");
    if (w <= 0 || h <= 0) {
        const size_t vb = tag.find("viewBox");
        if (vb != std::string_view::npos) {
            const size_t q = tag.find_first_of("\"'", vb);
            if (q != std::string_view::npos) {
                std::istringstream in(std::string(tag.substr(q + 1, 64)));
                float x = 0, y = 0;
                in >> x >> y >> w >> h;
            }
        }
    }
    if (w <= 0 || h <= 0) return {0, 0};
    return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

}  // namespace

PictureCache::PictureCache(SDL_Renderer* renderer, fs::path picturesFolder)
    : renderer_(renderer), pictures_(std::move(picturesFolder)) {}

PictureCache::~PictureCache() = default;

int PictureCache::BucketWidth(float neededWidth) {
    const float w = std::clamp(neededWidth, 1.0f, static_cast<float>(kMaxRasterWidth));
    // Rounds up to the next quarter power of two: 300 has log2 8.229, times 4 is 32.9, up to 33,
    // and 2^8.25 is 304. The small subtraction keeps a width that is already a bucket, such as
    // 256, from slipping into the next one through float error.
    const float step = std::ceil(std::log2(w) * 4.0f - 1e-4f);
    return std::clamp(static_cast<int>(std::lround(std::exp2(step / 4.0f))), 1, kMaxRasterWidth);
}

fs::path PictureCache::Resolve(std::string_view sprite) const { return ResolvePicture(pictures_, sprite); }

PictureCache::Source& PictureCache::Lookup(std::string_view sprite) {
    auto it = sources_.find(std::string(sprite));
    if (it != sources_.end()) return it->second;
    // Stored before the search, so a failure is remembered too and a missing path is not looked
    // for on disk at every draw.
    Source& s = sources_[std::string(sprite)];
    s.file = Resolve(sprite);
    s.found = !s.file.empty();
    s.svg = s.found && Lower(s.file.extension().string()) == ".svg";
    if (s.found) Load(s);
    // Load may have cleared found and reported it already; testing reported keeps that picture
    // from being counted and logged twice.
    if (!s.found && !s.reported) {
        ++stats_.missing;
        LogLine("picture not found: \"" + std::string(sprite) + "\" (looked under " + pictures_.string() + ")");
        s.reported = true;
    }
    return s;
}

void PictureCache::Load(Source& s) {
    if (!s.svg) return;  // raster pictures are decoded when first drawn
    std::ifstream in(s.file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    s.bytes = text.str();
    s.natural = SvgSize(s.bytes);
    if (s.natural.x <= 0) {
        // No size in the file: rasterise once at its own size to learn it.
        SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
        SurfacePtr surface(rw ? IMG_LoadSVG_RW(rw) : nullptr);
        if (rw) SDL_RWclose(rw);
        if (surface) s.natural = {surface->w, surface->h};
    }
    if (s.bytes.empty() || s.natural.x <= 0 || s.natural.y <= 0) {
        LogLine("picture unreadable: " + s.file.string());
        s.found = false;
        ++stats_.missing;
        s.reported = true;
    }
}

namespace {

// Whether each pixel has full alpha. A format without an alpha mask needs no scan; a pixel size
// other than 4 bytes or a failed lock answers false, which only means the picture is drawn with
// blending.
bool IsOpaque(SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    if (!f || f->BytesPerPixel != 4) return false;
    if (f->Amask == 0) return true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < surface->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                         static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return opaque;
}

}  // namespace

PictureCache::Entry* PictureCache::Make(Source& source, const std::string& key, SurfacePtr surface) {
    if (!surface) return nullptr;
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (!texture) {
        LogLine(SdlError("texture for " + key));
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    Entry& e = entries_[key];
    // The pointer stays good because an unordered_map does not move its elements when it grows,
    // and nothing here erases from sources_.
    e.source = &source;
    ++source.textures;
    e.picture = {texture.get(), surface->w, surface->h, IsOpaque(surface.get())};
    e.bytes = static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h) * 4u;
    e.texture = std::move(texture);
    stats_.bytes += e.bytes;
    return &e;
}

const PictureCache::Picture* PictureCache::Get(std::string_view sprite, float pixelWidth, float pixelHeight) {
    Source& s = Lookup(sprite);
    if (!s.found) return nullptr;
    std::string key = s.file.string();
    int rasterWidth = 0;
    if (s.svg) {
        // Cover the drawn size in both directions at the picture's own aspect. A picture drawn at a
        // steady size gets a texture of exactly that size (a plain blit, sharp); while its size
        // changes (a scale animation) it is drawn from a few shared bucket sizes instead.
        const float aspect = static_cast<float>(s.natural.x) / static_cast<float>(s.natural.y);
        // A 200 x 100 picture (aspect 2) drawn at 100 x 80 needs max(100, 160) = 160 pixels of
        // width, which makes it 80 high.
        const float needed = std::max(pixelWidth, pixelHeight * aspect);
        const int exact = std::clamp(static_cast<int>(std::lround(needed)), 1, kMaxRasterWidth);
        Source::Seen& seen = s.sizes[exact];
        // Counts frames, not calls: a second request in the same frame changes nothing, one in the
        // following frame adds 1, and a gap starts again at 1.
        if (seen.lastFrame + 1 == frame_)
            ++seen.frames;
        else if (seen.lastFrame != frame_)
            seen.frames = 1;
        seen.lastFrame = frame_;
        // Only sizes whose run is already broken are dropped. The one `seen` refers to was stamped
        // with this frame just above, so the reference survives.
        if (s.sizes.size() > 64) std::erase_if(s.sizes, [&](const auto& kv) { return kv.second.lastFrame + 1 < frame_; });
        const std::string exactKey = key + '=' + std::to_string(exact);
        // A picture first drawn 100 wide gets an exact texture at once. If it then goes to 110, it
        // is drawn from bucket 128 for two frames, and the third frame in a row at 110 makes the
        // exact one. An exact texture already cached is used whatever the count.
        if (s.textures == 0 || seen.frames >= kSteadyFrames || entries_.count(exactKey)) {
            rasterWidth = exact;
            key = exactKey;
        } else {
            rasterWidth = BucketWidth(needed);
            key += '#' + std::to_string(rasterWidth);
        }
    }
    if (auto it = entries_.find(key); it != entries_.end()) {
        ++stats_.hits;
        it->second.lastFrame = frame_;
        return &it->second.picture;
    }
    SurfacePtr surface;
    if (s.svg) {
        SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
        // Height 0 leaves the height to SDL_image, which keeps the aspect.
        surface.reset(rw ? IMG_LoadSizedSVG_RW(rw, rasterWidth, 0) : nullptr);
        if (rw) SDL_RWclose(rw);
        ++stats_.rasterised;
    } else {
        surface.reset(IMG_Load(s.file.string().c_str()));
        if (surface && s.natural.x == 0) s.natural = {surface->w, surface->h};
        ++stats_.decoded;
    }
    if (!surface) {
        if (!s.reported) LogLine("picture unreadable: " + s.file.string() + " (" + IMG_GetError() + ")");
        s.reported = true;
        // Later calls now return at the top of Get, so a broken file is not decoded again in each
        // frame.
        s.found = false;
        ++stats_.missing;
        return nullptr;
    }
    Entry* e = Make(s, key, std::move(surface));
    if (!e) return nullptr;
    e->lastFrame = frame_;
    return &e->picture;
}

SDL_Point PictureCache::NaturalSize(std::string_view sprite) {
    Source& s = Lookup(sprite);
    if (!s.found) return {0, 0};
    if (s.natural.x == 0 && !s.svg) Get(sprite, 1, 1);  // raster: decode to learn it
    return s.natural;
}

void PictureCache::EndFrame() {
    // Textures of a screen left behind, and the in-between sizes of an animation that ended, go
    // once they have not been drawn for a while: a match would otherwise keep the sign-in's and
    // the lobby's pictures for good.
    if (frame_ % kIdleCheckFrames == 0) {
        bool freed = false;
        for (auto it = entries_.begin(); it != entries_.end();) {
            // Checked in every 60th frame only, so a texture last used in frame 100 is freed in
            // frame 360, the first check beyond 340.
            if (it->second.lastFrame + kIdleFrames < frame_) {
                stats_.bytes -= it->second.bytes;
                --it->second.source->textures;
                it = entries_.erase(it);
                freed = true;
            } else {
                ++it;
            }
        }
        // Give the freed pixels back to the system, not only to the allocator's free lists.
        if (freed) malloc_trim(0);
    }
    if (stats_.bytes > budget_) {
        // Pairs sort by frame, then key, so the longest unused go first. Textures of the current
        // frame are not listed, so the cache stays over budget when one frame alone needs more
        // than that.
        std::vector<std::pair<uint64_t, std::string>> old;
        for (auto& [key, e] : entries_)
            if (e.lastFrame < frame_) old.emplace_back(e.lastFrame, key);
        std::sort(old.begin(), old.end());
        for (const auto& [frame, key] : old) {
            if (stats_.bytes <= budget_) break;
            auto it = entries_.find(key);
            stats_.bytes -= it->second.bytes;
            --it->second.source->textures;
            entries_.erase(it);
        }
    }
    ++frame_;
}

void PictureCache::Clear() {
    entries_.clear();
    // The counts must follow the entries: at 0, the next Get of an SVG makes its exact size at
    // once again.
    for (auto& [path, source] : sources_) source.textures = 0;
    stats_.bytes = 0;
}

const PictureCache::Stats& PictureCache::GetStats() const {
    stats_.textures = static_cast<int>(entries_.size());
    return stats_;
}

}  // namespace ludo::sdl
