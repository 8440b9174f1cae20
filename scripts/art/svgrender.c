/* Renders SVG files with SDL_image (the same nanosvg the game uses) and writes PNGs.
 *   svgrender SVG PNG [WIDTH HEIGHT]   one file, optionally at a given size
 *   svgrender -                        reads "SVG<TAB>PNG" lines from stdin
 * A picture that fails to load or comes out fully transparent counts as a failure; the exit
 * code is the number of failures (capped at 100). */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <string.h>

static int HasInk(SDL_Surface *s) {
  SDL_Surface *c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!c) return 0;
  int ink = 0;
  SDL_LockSurface(c);
  for (int y = 0; y < c->h && !ink; ++y) {
    const Uint8 *row = (const Uint8 *)c->pixels + y * c->pitch;
    for (int x = 0; x < c->w; ++x)
      if (row[x * 4 + 3] != 0) { ink = 1; break; }
  }
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return ink;
}

static int RenderOne(const char *svg, const char *png, int w, int h) {
  SDL_Surface *s = NULL;
  if (w > 0 && h > 0) {
    SDL_RWops *rw = SDL_RWFromFile(svg, "rb");
    if (rw) { s = IMG_LoadSizedSVG_RW(rw, w, h); SDL_RWclose(rw); }
  } else {
    s = IMG_Load(svg);
  }
  if (!s) { fprintf(stderr, "FAIL %s: %s\n", svg, IMG_GetError()); return 1; }
  int bad = 0;
  if (!HasInk(s)) { fprintf(stderr, "FAIL %s: nothing drawn\n", svg); bad = 1; }
  if (png && *png && IMG_SavePNG(s, png) != 0) {
    fprintf(stderr, "FAIL %s: cannot write %s: %s\n", svg, png, IMG_GetError());
    bad = 1;
  }
  SDL_FreeSurface(s);
  return bad;
}

int main(int argc, char **argv) {
  if (argc < 2) { fprintf(stderr, "usage: svgrender SVG PNG [W H] | svgrender -\n"); return 100; }
  IMG_Init(IMG_INIT_PNG);
  int failures = 0;
  if (strcmp(argv[1], "-") == 0) {
    char line[4096];
    int count = 0;
    while (fgets(line, sizeof line, stdin)) {
      line[strcspn(line, "\r\n")] = 0;
      char *tab = strchr(line, '\t');
      if (tab) *tab++ = 0;
      if (!*line) continue;
      failures += RenderOne(line, tab, 0, 0);
      ++count;
    }
    printf("%d rendered, %d failed\n", count - failures, failures);
  } else {
    int w = argc > 4 ? atoi(argv[3]) : 0, h = argc > 4 ? atoi(argv[4]) : 0;
    failures = RenderOne(argv[1], argc > 2 ? argv[2] : NULL, w, h);
  }
  IMG_Quit();
  return failures > 100 ? 100 : failures;
}
