/*
 * Does the rectangle, colour and transform arithmetic that layout and drawing build on. A
 * transform is made by Trs, chained down the tree with operator*, and taken apart again by
 * RotationDegrees and AxisScale. The functions keep no state, so they can be called in any order.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <numbers>
#include <string>

namespace ludo::ui {

// Rectangles that do not overlap give zero size, not a negative one: x spans 0..10 and 20..30 give
// x = 20, w = 0.
Rect Rect::Intersect(const Rect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Result<Color> Color::FromHex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return MakeError("colour must be #RRGGBB or #RRGGBBAA: " + std::string(hex));
    // Alpha stays 1 when only six digits are given.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        int v = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char ch = hex[i * 2 + k];
            int digit;
            if (ch >= '0' && ch <= '9') digit = ch - '0';
            else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
            else return MakeError("colour has a non-hex digit: " + std::string(hex));
            v = v * 16 + digit;
        }
        // "80" is 128, which becomes about 0.502.
        channels[i] = static_cast<float>(v) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

Affine2 Affine2::Trs(Vec2 position, float degrees, Vec2 scale) {
    const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = degrees == 0 ? 1.0f : std::cos(rad);
    const float sn = degrees == 0 ? 0.0f : std::sin(rad);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y};
}

// The right-hand map is applied first, so a parent goes on the left.
Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::Inverse() const {
    const float det = Determinant();
    // A map with zero scale has no inverse; the all-zero result sends every point to the origin.
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    const float id = 1.0f / det;
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
}

float Affine2::RotationDegrees() const {
    return std::atan2(b, a) * 180.0f / std::numbers::pi_v<float>;
}

// Reports a reflection on y only: scale (-1, 1) reads back as (1, -1) with a half turn in
// RotationDegrees.
Vec2 Affine2::AxisScale() const {
    const float sx = std::sqrt(a * a + b * b);
    const float sy = std::sqrt(c * c + d * d);
    return {sx, Determinant() < 0 ? -sy : sy};
}

}  // namespace ludo::ui
