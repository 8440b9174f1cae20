#pragma once
// TextCache: text laid out and rendered with SDL_ttf into textures of one renderer. A block is
// the text broken into lines (at '\n', and at spaces to fit a wrap width; a word longer than the
// width is broken between characters), each line aligned left, centred or right within the
// block, rendered white so that the drawing colour tints it. Blocks are cached by content, font,
// pixel size, style, wrap width, alignment and line limit; textures not drawn in the current
// frame are freed, oldest first, when the cache holds more than its budget.
//
// Fonts: DejaVu Sans and DejaVu Sans Bold, from <assets>/fonts when there, else the system's
// fonts-dejavu-core folder. A named font (a .ttf file, absolute or under <assets>/fonts) is used
// when it exists; otherwise the default font (reported once). Internal to platform/sdl; main
// thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Result.h"
#include "platform/sdl/SdlCommon.h"

namespace ludo::sdl {

enum class LineAlign { Left, Center, Right };

struct TextRequest {
    std::string_view text;
    std::string_view font;   // empty: the default font
    int pixelSize = 16;
    bool bold = false;
    int wrapWidth = 0;       // pixels; 0 = no wrapping
    LineAlign align = LineAlign::Left;
    int maxLines = 0;        // 0 = every line
};

class TextCache {
public:
    struct Block {
        SDL_Texture* texture = nullptr;  // null for a block without visible glyphs
        int width = 0;
        int height = 0;
        int lines = 0;
    };
    struct Metrics {
        int width = 0;
        int height = 0;
        int lines = 0;
        int lineSkip = 0;
    };

    TextCache(SDL_Renderer* renderer, std::filesystem::path fontsFolder);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The rendered block (cached); null when no font can be opened.
    const Block* Get(const TextRequest& request);
    // The laid-out size without rendering (maxLines applies).
    Metrics Measure(const TextRequest& request);
    // The largest pixel size in [minSize, maxSize] whose block fits boxWidth x boxHeight (minSize
    // when none fits).
    int FitSize(TextRequest request, int minSize, int maxSize, int boxWidth, int boxHeight);
    // The height of one line at that size.
    int LineSkip(std::string_view font, int pixelSize, bool bold);

    void EndFrame();
    void SetBudget(size_t bytes) { budget_ = bytes; }
    int Rendered() const { return rendered_; }
    int Textures() const { return static_cast<int>(blocks_.size()); }
    size_t Bytes() const { return bytes_; }

    // The default regular and bold font files found on this machine (empty when missing).
    std::filesystem::path DefaultFontFile(bool bold) const;

private:
    struct Entry {
        TexturePtr texture;
        Block block;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
    };
    struct FontEntry {
        FontPtr font;
        uint64_t lastFrame = 0;
    };

    TTF_Font* Font(std::string_view name, int pixelSize, bool bold);
    std::filesystem::path FontFile(std::string_view name, bool bold);
    std::vector<std::string> Layout(TTF_Font* font, std::string_view text, int wrapWidth) const;
    static std::string Key(const TextRequest& r, const std::filesystem::path& fontFile);

    SDL_Renderer* renderer_;
    std::filesystem::path fonts_;
    std::filesystem::path regular_;
    std::filesystem::path bold_;
    std::map<std::string, std::filesystem::path, std::less<>> named_;  // font name -> file ("" = default)
    std::map<std::pair<std::string, int>, FontEntry> fontsBySize_;    // (file, size)
    std::unordered_map<std::string, Entry> blocks_;
    std::unordered_map<std::string, int> fits_;
    uint64_t frame_ = 1;
    size_t budget_ = 48u * 1024u * 1024u;
    size_t bytes_ = 0;
    int rendered_ = 0;
};

}  // namespace ludo::sdl
