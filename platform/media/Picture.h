#pragma once
// Picture: decoded pixels (8-bit RGBA, rows top to bottom) and the codecs the app needs for
// pictures it downloads, picks or uploads: decode PNG or JPEG (anything stb_image reads), encode
// JPEG and PNG, and a bilinear resize. Plain data and pure functions: no renderer, no SDL, any
// thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace ludo {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    bool Empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y) as 0xRRGGBBAA; (0, 0) is the top-left corner.
    uint32_t Pixel(int x, int y) const;
};

// Largest side accepted when decoding: a bigger picture is refused rather than allocated.
inline constexpr int kMaxPictureSide = 8192;

// The pixels of a PNG or JPEG file's bytes; an error for anything that does not decode.
Result<Picture> DecodePicture(std::string_view bytes);
// Reads and decodes a file.
Result<Picture> ReadPictureFile(const std::string& path);
// JPEG bytes (quality 1-100; alpha is dropped onto black).
Result<std::string> EncodeJpeg(const Picture& picture, int quality = 90);
Result<std::string> EncodePng(const Picture& picture);

// A new picture of width x height; pixel (x, y) takes the bilinear sample of the source at
// (x / width, y / height) of its size.
Picture ScalePicture(const Picture& source, int width, int height);

}  // namespace ludo
