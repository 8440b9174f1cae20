/*
 * Converts between compressed picture bytes and packed RGBA pixels through the stb libraries, and
 * resizes pictures bilinearly. Reading a file loads it whole and passes the bytes to
 * DecodePicture, which checks the dimensions before decoding. The encoders and the resize first
 * require that the buffer matches width and height, because they index it from those numbers.
 */
#include "platform/media/Picture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

namespace ludo {

namespace {

// stb delivers the encoded file in pieces over several calls, so each one is appended to the
// std::string passed as context.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Picture's fields are public and can disagree; this test keeps the loops and stb from reading
// beyond rgba. The casts come before the multiplication so that it is not done in int.
bool Fits(const Picture& p) {
    return !p.Empty() && p.rgba.size() == static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4u;
}

}  // namespace

// Does no range check: x and y must lie inside the picture. Bytes 11 22 33 FF (hex) give
// 0x112233FF.
uint32_t Picture::Pixel(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u];
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

Result<Picture> DecodePicture(std::string_view bytes) {
    if (bytes.empty()) return MakeError("no picture data");
    // stb takes the length as an int, so a larger buffer must be turned away before the cast.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return MakeError("picture too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Reads just the dimensions, so an oversized picture is refused before memory for its pixels
    // is allocated.
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return MakeError("not a picture");
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
        return MakeError("picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels refused");
    // The final 4 makes stb return RGBA whatever the file holds, while channels receives the
    // file's own count. The unique_ptr frees the buffer on every return path.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &w, &h, &channels, 4),
                                                    stbi_image_free);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        return MakeError(std::string("picture does not decode") + (why ? std::string(": ") + why : ""));
    }
    Picture p;
    p.width = w;
    p.height = h;
    p.rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
    return p;
}

Result<Picture> ReadPictureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return MakeError("cannot read " + path);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePicture(bytes);
}

Result<std::string> EncodeJpeg(const Picture& picture, int quality) {
    if (!Fits(picture)) return MakeError("no picture to encode");
    // JPEG has no alpha: blend onto black so transparent areas do not show stray colours.
    std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3u);
    for (size_t i = 0, o = 0; i < picture.rgba.size(); i += 4, o += 3) {
        const unsigned a = picture.rgba[i + 3];
        // Integer division rounds down: a value of 200 with alpha 128 gives 25600 / 255 = 100.
        // Alpha 255 leaves the colour unchanged.
        for (int c = 0; c < 3; ++c) rgb[o + c] = static_cast<uint8_t>(picture.rgba[i + c] * a / 255u);
    }
    std::string out;
    if (!stbi_write_jpg_to_func(AppendBytes, &out, picture.width, picture.height, 3, rgb.data(),
                                std::clamp(quality, 1, 100)))
        return MakeError("JPEG encoding failed");
    return out;
}

Result<std::string> EncodePng(const Picture& picture) {
    if (!Fits(picture)) return MakeError("no picture to encode");
    std::string out;
    if (!stbi_write_png_to_func(AppendBytes, &out, picture.width, picture.height, 4, picture.rgba.data(),
                                picture.width * 4))
        return MakeError("PNG encoding failed");
    return out;
}

// Blends the four nearest source pixels for each channel on its own, alpha included. An
// inconsistent source or a size that is not positive gives an empty Picture, so callers should
// test Empty().
Picture ScalePicture(const Picture& source, int width, int height) {
    Picture out;
    if (!Fits(source) || width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    // Coordinates outside the source are clamped, which repeats the edge pixels; the loops below
    // do ask for row -1 and for the row after the last.
    const auto at = [&](int x, int y, int c) -> float {
        x = std::clamp(x, 0, source.width - 1);
        y = std::clamp(y, 0, source.height - 1);
        return source.rgba[(static_cast<size_t>(y) * static_cast<size_t>(source.width) + static_cast<size_t>(x)) * 4u +
                           static_cast<size_t>(c)];
    };
    for (int y = 0; y < height; ++y) {
        // Sample point in source pixels, texel centres at +0.5 (the usual bilinear convention).
        const float sy = static_cast<float>(y) / static_cast<float>(height) * static_cast<float>(source.height) - 0.5f;
        // floor is needed because sy starts at -0.5: it gives y0 = -1 and fy = 0.5, where a plain
        // cast would give 0 and a negative weight. Scaling 4 rows to 2, y = 1 gives sy = 1.5, an
        // even mix of rows 1 and 2.
        const int y0 = static_cast<int>(std::floor(sy));
        const float fy = sy - static_cast<float>(y0);
        for (int x = 0; x < width; ++x) {
            const float sx = static_cast<float>(x) / static_cast<float>(width) * static_cast<float>(source.width) - 0.5f;
            const int x0 = static_cast<int>(std::floor(sx));
            const float fx = sx - static_cast<float>(x0);
            uint8_t* o = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u];
            for (int c = 0; c < 4; ++c) {
                const float top = at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx;
                const float bottom = at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx;
                // Rounds to the nearest value, since a bare cast would cut the fraction off and
                // darken the result slightly.
                o[c] = static_cast<uint8_t>(std::lround(std::clamp(top * (1 - fy) + bottom * fy, 0.0f, 255.0f)));
            }
        }
    }
    return out;
}

}  // namespace ludo
