/*
 * Turns text requests into white textures through SDL_ttf and keeps them, so repeated text is not
 * laid out or rendered again while its entry lives. A font name resolves to a file, file and size
 * to an open font, font and wrap width to a list of lines, and Get draws those lines into one
 * texture. Measure and FitSize use the same layout without drawing, so their sizes match what Get
 * produces. Fonts and blocks are stamped with frame_ when used, and the oldest stamps go first.
 * EndFrame belongs after a frame's draws: it evicts blocks and advances frame_.
 */
#include "platform/sdl/TextCache.h"

#include <algorithm>

#include "platform/time/Log.h"

namespace ludo::sdl {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSystemFonts = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
// Each open size holds its own glyph cache and shaping tables (about 80 KB); best-fit texts try
// several sizes once, then keep to one, and drawn texts are kept as textures: a few sizes do.
constexpr size_t kMaxFonts = 6;
constexpr int kMaxPixelSize = 512;

// The error_code overload does not throw, so a path that cannot be examined simply counts as no
// font.
bool IsFontFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Gives 0 for empty text and also when SDL_ttf fails to measure, so such text counts as fitting
// any positive wrap width.
int Width(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Byte length of the UTF-8 sequence starting at s[i].
size_t CodePointLength(std::string_view s, size_t i) {
    // Bytes of the form 10xxxxxx continue a character. The result is at least 1, so callers always
    // move forward; "é" (C3 A9) gives 2.
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, fs::path fontsFolder) : renderer_(renderer), fonts_(std::move(fontsFolder)) {
    // The given folder is tried before the system one, separately for each file, so the two faces
    // may come from different places.
    for (auto [file, out] : {std::pair{kRegularFile, &regular_}, std::pair{kBoldFile, &bold_}}) {
        if (IsFontFile(fonts_ / file))
            *out = fonts_ / file;
        else if (IsFontFile(fs::path(kSystemFonts) / file))
            *out = fs::path(kSystemFonts) / file;
    }
    // Font() takes equal paths as the sign that no bold file exists, and then has SDL_ttf embolden
    // the regular one.
    if (bold_.empty()) bold_ = regular_;
    if (regular_.empty()) LogLine(std::string("no font found: ") + kRegularFile + " (install fonts-dejavu-core)");
}

TextCache::~TextCache() = default;

fs::path TextCache::DefaultFontFile(bool bold) const { return bold ? bold_ : regular_; }

fs::path TextCache::FontFile(std::string_view name, bool bold) {
    if (name.empty()) return DefaultFontFile(bold);
    auto it = named_.find(name);
    if (it == named_.end()) {
        fs::path found;
        const fs::path given{std::string(name)};
        // A name without an extension can only match through the third candidate: "Title" is found
        // as Title.ttf in the fonts folder.
        for (const fs::path& c : {given, fonts_ / given, fonts_ / (given.string() + ".ttf")})
            if (c.has_extension() && IsFontFile(c)) {
                found = c;
                break;
            }
        if (found.empty()) LogLine("font \"" + std::string(name) + "\" not found; using the default font");
        // Misses are stored too, as an empty path, so an unknown name is searched for and logged
        // only once.
        it = named_.emplace(std::string(name), found).first;
    }
    return it->second.empty() ? DefaultFontFile(bold) : it->second;
}

// The cache owns the returned font. A later call that opens another size may close it, so use the
// pointer before asking for a different font.
TTF_Font* TextCache::Font(std::string_view name, int pixelSize, bool bold) {
    const fs::path file = FontFile(name, bold);
    if (file.empty()) return nullptr;
    // Clamped before the key is built, so requests for 600 and 900 share the one font opened at
    // 512.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto key = std::make_pair(file.string(), pixelSize);
    if (auto it = fontsBySize_.find(key); it != fontsBySize_.end()) {
        it->second.lastFrame = frame_;
        return it->second.font.get();
    }
    // Room is made before opening, which keeps the map at kMaxFonts entries or fewer.
    if (fontsBySize_.size() >= kMaxFonts) {
        auto oldest = std::min_element(fontsBySize_.begin(), fontsBySize_.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastFrame < b.second.lastFrame; });
        fontsBySize_.erase(oldest);
    }
    FontPtr font(TTF_OpenFont(file.string().c_str(), pixelSize));
    if (!font) {
        LogLine(SdlError("font " + file.string()));
        return nullptr;
    }
    // A named bold font file is already bold; the default pair has its own bold file.
    if (bold && file == regular_ && bold_ == regular_) TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
    // Taken before the move below, which leaves `font` empty.
    TTF_Font* raw = font.get();
    fontsBySize_[key] = FontEntry{std::move(font), frame_};
    return raw;
}

// Splits at newlines, then wraps each paragraph greedily by words. Empty text gives one empty
// line, and "a\n" gives "a" and an empty line, so blank lines keep their height. A wrapWidth of 0
// or less turns wrapping off.
std::vector<std::string> TextCache::Layout(TTF_Font* font, std::string_view text, int wrapWidth) const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        if (wrapWidth <= 0 || Width(font, std::string(paragraph)) <= wrapWidth) {
            lines.emplace_back(paragraph);
        } else {
            std::string line;
            size_t i = 0;
            while (i < paragraph.size()) {
                // The next word with the spaces in front of it.
                size_t wordStart = i;
                while (i < paragraph.size() && paragraph[i] == ' ') ++i;
                while (i < paragraph.size() && paragraph[i] != ' ') ++i;
                std::string_view word = paragraph.substr(wordStart, i - wordStart);
                std::string candidate = line + std::string(word);
                if (Width(font, candidate) <= wrapWidth) {
                    line = std::move(candidate);
                    continue;
                }
                // The word did not fit behind the current line, so that line is finished and the
                // spaces before the word are dropped. If "hello" fits but "hello world" does not,
                // the next line starts with "world".
                if (!line.empty()) {
                    lines.push_back(line);
                    line.clear();
                    while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
                }
                // A word wider than the line on its own is broken between characters.
                for (size_t c = 0; c < word.size();) {
                    const size_t n = CodePointLength(word, c);
                    std::string next = line + std::string(word.substr(c, n));
                    // The check for an empty line lets a single character wider than wrapWidth
                    // take a line of its own instead of producing empty lines.
                    if (!line.empty() && Width(font, next) > wrapWidth) {
                        lines.push_back(line);
                        line = std::string(word.substr(c, n));
                    } else {
                        line = std::move(next);
                    }
                    c += n;
                }
            }
            lines.push_back(line);
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

int TextCache::LineSkip(std::string_view font, int pixelSize, bool bold) {
    TTF_Font* f = Font(font, pixelSize, bold);
    return f ? TTF_FontLineSkip(f) : pixelSize;
}

TextCache::Metrics TextCache::Measure(const TextRequest& r) {
    TTF_Font* font = Font(r.font, r.pixelSize, r.bold);
    if (!font) return {};
    std::vector<std::string> lines = Layout(font, r.text, r.wrapWidth);
    // Cut before the widths are taken, as in Get, so dropped lines do not widen the result.
    if (r.maxLines > 0 && static_cast<int>(lines.size()) > r.maxLines) lines.resize(static_cast<size_t>(r.maxLines));
    Metrics m;
    m.lineSkip = TTF_FontLineSkip(font);
    m.lines = static_cast<int>(lines.size());
    for (const std::string& l : lines) m.width = std::max(m.width, Width(font, l));
    m.height = m.lines * m.lineSkip;
    return m;
}

// Finds the largest size whose layout fits the box by binary search, which relies on text growing
// with its size. For 10 to 20 where 16 is the largest that fits, it tries 15, 18, 16 and 17 and
// returns 16. When nothing fits, the result is minSize. `r` is a copy because each try overwrites
// its pixelSize.
int TextCache::FitSize(TextRequest r, int minSize, int maxSize, int boxWidth, int boxHeight) {
    minSize = std::max(1, minSize);
    maxSize = std::max(minSize, maxSize);
    std::string key = std::to_string(minSize) + '|' + std::to_string(maxSize) + '|' + std::to_string(boxWidth) + '|' +
                      std::to_string(boxHeight) + '|' + std::to_string(r.bold) + '|' + std::string(r.font) + '|' +
                      std::to_string(r.wrapWidth > 0) + '|' + std::string(r.text);
    if (auto it = fits_.find(key); it != fits_.end()) return it->second;
    auto fits = [&](int size) {
        r.pixelSize = size;
        const Metrics m = Measure(r);
        return m.width <= boxWidth && m.height <= boxHeight;
    };
    int lo = minSize, hi = maxSize, best = minSize;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (fits(mid)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (fits_.size() > 4096) fits_.clear();
    fits_[key] = best;
    return best;
}

std::string TextCache::Key(const TextRequest& r, const fs::path& fontFile) {
    std::string key = fontFile.string();
    key += '|' + std::to_string(r.pixelSize) + '|' + std::to_string(r.bold) + '|' + std::to_string(r.wrapWidth) + '|' +
           std::to_string(static_cast<int>(r.align)) + '|' + std::to_string(r.maxLines) + '|';
    // The text goes last because it may itself contain the separator.
    key += r.text;
    return key;
}

// Returns null only when no font can be opened. Blocks are removed only in EndFrame, which spares
// those used in the current frame.
const TextCache::Block* TextCache::Get(const TextRequest& r) {
    TTF_Font* font = Font(r.font, r.pixelSize, r.bold);
    if (!font) return nullptr;
    const std::string key = Key(r, FontFile(r.font, r.bold));
    if (auto it = blocks_.find(key); it != blocks_.end()) {
        it->second.lastFrame = frame_;
        return &it->second.block;
    }
    std::vector<std::string> lines = Layout(font, r.text, r.wrapWidth);
    if (r.maxLines > 0 && static_cast<int>(lines.size()) > r.maxLines) lines.resize(static_cast<size_t>(r.maxLines));
    const int skip = TTF_FontLineSkip(font);
    int width = 0;
    for (const std::string& l : lines) width = std::max(width, Width(font, l));
    Entry& e = blocks_[key];
    e.lastFrame = frame_;
    e.block.width = width;
    e.block.height = static_cast<int>(lines.size()) * skip;
    e.block.lines = static_cast<int>(lines.size());
    // Empty text is still cached with its line count and height, but gets no texture.
    if (width <= 0 || e.block.height <= 0) return &e.block;

    SurfacePtr block(SDL_CreateRGBSurfaceWithFormat(0, width, e.block.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!block) return &e.block;
    // Transparent white rather than transparent black: blending a half-covered white edge pixel
    // onto it keeps the colour white and stores the coverage in alpha. Over black the edges would
    // turn grey.
    SDL_FillRect(block.get(), nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
    // Colour is applied when the texture is drawn, so it is not part of the key and one block
    // serves every colour.
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        SurfacePtr line(TTF_RenderUTF8_Blended(font, lines[i].c_str(), white));
        if (!line) continue;
        SDL_Rect at{0, static_cast<int>(i) * skip, line->w, line->h};
        if (r.align == LineAlign::Center) at.x = (width - line->w) / 2;
        if (r.align == LineAlign::Right) at.x = width - line->w;
        SDL_SetSurfaceBlendMode(line.get(), SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(line.get(), nullptr, block.get(), &at);
    }
    e.texture.reset(SDL_CreateTextureFromSurface(renderer_, block.get()));
    if (e.texture) {
        SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
        e.block.texture = e.texture.get();
        // Four bytes per ARGB pixel: a 200 by 30 block counts as 24,000. Blocks without a texture
        // add nothing to bytes_.
        e.bytes = static_cast<size_t>(width) * static_cast<size_t>(e.block.height) * 4u;
        bytes_ += e.bytes;
    }
    ++rendered_;
    return &e.block;
}

void TextCache::EndFrame() {
    // Eviction starts above the full budget or 4096 blocks but continues down to half of each, so
    // it does not run again on every following frame.
    if (bytes_ > budget_ || blocks_.size() > 4096) {
        // Keys are copied out first, so erasing from blocks_ does not disturb the walk; sorting
        // the pairs puts the longest unused first.
        std::vector<std::pair<uint64_t, std::string>> old;
        for (auto& [key, e] : blocks_)
            if (e.lastFrame < frame_) old.emplace_back(e.lastFrame, key);
        std::sort(old.begin(), old.end());
        for (const auto& [frame, key] : old) {
            if (bytes_ <= budget_ / 2 && blocks_.size() <= 2048) break;
            auto it = blocks_.find(key);
            bytes_ -= it->second.bytes;
            blocks_.erase(it);
        }
    }
    // Advanced only after eviction; earlier, the blocks just drawn would already count as old.
    ++frame_;
}

}  // namespace ludo::sdl
