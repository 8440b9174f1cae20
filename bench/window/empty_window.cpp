// ludo-empty-window [WxH] [SECONDS] [picture] [gpu]: opens an SDL window with a renderer the way
// the client does (SDL's own renderer shown through the window system's shared memory; with
// `gpu` the accelerated one, software as fallback, as `ludo --renderer gpu`), clears and presents
// it at 60 frames a second, then prints its resident memory. The client's own memory share is its
// resident size minus this figure, taken on the same display with the same renderer. With
// `picture` each frame also draws one half-transparent picture, a turned copy of it and a shade:
// on a software GL, what its shader compiler costs as soon as anything at all is drawn.
#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 450, height = 800;
    double seconds = 3;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: ludo-empty-window [WxH] [SECONDS] [picture] [gpu]\n");
        return 2;
    }
    if (argc > 2) seconds = std::atof(argv[2]);
    bool picture = false, gpu = false;
    for (int i = 3; i < argc; ++i) {
        const std::string word = argv[i];
        picture = picture || word == "picture";
        gpu = gpu || word == "gpu";
    }
    if (!gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "ludo-empty-window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window && gpu ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "ludo-empty-window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Texture* texture = nullptr;
    if (picture) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 40, 160));
            texture = SDL_CreateTextureFromSurface(renderer, surface);
            SDL_FreeSurface(surface);
        }
        if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000);
    while (SDL_GetTicks64() < end) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, 20, 30, 60, 255);
        SDL_RenderClear(renderer);
        if (texture) {
            const SDL_FRect at{20, 20, 200, 150};
            SDL_RenderCopyF(renderer, texture, nullptr, &at);
            SDL_RenderCopyExF(renderer, texture, nullptr, &at, 15, nullptr, SDL_FLIP_NONE);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 100);
            const SDL_FRect shade{0, 0, static_cast<float>(width), static_cast<float>(height) / 2};
            SDL_RenderFillRectF(renderer, &shade);
        }
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::printf("ludo-empty-window: %dx%d (%s renderer)%s: resident %.1f MB\n", width, height,
                info.name ? info.name : "?", picture ? ", drawing one picture" : "", ResidentMegabytes());
    if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
