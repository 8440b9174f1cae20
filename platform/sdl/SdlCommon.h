#pragma once
// Internal to platform/sdl: the SDL headers and small owning wrappers. Nothing outside this
// folder includes this file (the rest of the client never sees SDL).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>

namespace ludo::sdl {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// "what: SDL's last error text".
inline std::string SdlError(const std::string& what) { return what + ": " + SDL_GetError(); }

inline Uint8 ToByte(float channel) {
    const float c = channel < 0 ? 0 : channel > 1 ? 1 : channel;
    return static_cast<Uint8>(c * 255.0f + 0.5f);
}

}  // namespace ludo::sdl
