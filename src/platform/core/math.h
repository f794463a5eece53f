/*
 * Does float arithmetic on vectors and colours, with no shared state and no order of calls to
 * keep. The free functions build on the members: distance measures a difference, and moveTowards
 * steps along one. Beyond a few near-zero guards and the clamp in toByte, inputs are taken as
 * given, so ranges and unit normals are up to the caller.
 */
#pragma once
// Small value types shared by every part of the engine layer: 2D/3D vectors and colours.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rf {

inline constexpr float kPi = 3.14159265358979f;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // A zero s is not caught: the parts become infinite or NaN, which finite() can detect.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison part by part, so values that differ by rounding alone are unequal.
    constexpr bool operator==(const Vec2&) const = default;

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
    [[nodiscard]] constexpr float lengthSquared() const { return x * x + y * y; }
    /// Unit vector in the same direction; the zero vector stays zero.
    [[nodiscard]] Vec2 normalized() const {
        const float len = length();
        // Lengths up to 1e-9 count as zero, which keeps the division away from zero; a NaN length
        // fails the test as well and gives the zero vector.
        return len > 1e-9f ? Vec2{x / len, y / len} : Vec2{};
    }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// Signed: cross({1, 0}, {0, 1}) is 1, and swapping the arguments flips the sign.
constexpr float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
inline bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
/// Mirror image of v about the surface with unit normal n: v - 2(v.n)n.
constexpr Vec2 reflect(Vec2 v, Vec2 n) { return v - n * (2.0f * dot(v, n)); }
/// Rotates v counter-clockwise by the given angle in degrees.
inline Vec2 rotated(Vec2 v, float degrees) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    // Lets a Vec2 stand where a Vec3 is expected, with z = 0.
    constexpr Vec3(Vec2 v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}  // NOLINT: implicit on purpose

    [[nodiscard]] constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
/// Moves `from` towards `to` by at most `maxStep`, never past it.
inline Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
    const Vec3 d = to - from;
    const float len = d.length();
    // Returning `to` itself makes repeated steps land on it exactly, without rounding drift. The
    // second test keeps the division below away from zero when maxStep is smaller still. From the
    // origin to (3, 4, 0) with maxStep 1, len is 5 and the step is (0.6, 0.8, 0).
    if (len <= maxStep || len < 1e-9f) return to;
    return from + d * (maxStep / len);
}

/// Linear RGBA colour, each channel in [0, 1].
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    /// From 0xRRGGBB (opaque) or 0xRRGGBBAA when `withAlpha` is set.
    static constexpr Color hex(std::uint32_t v, bool withAlpha = false) {
        // Brings both forms to RRGGBBAA: 0xFF8000 becomes 0xFF8000FF, so red is 1, green 128/255,
        // blue 0 and alpha 1.
        if (!withAlpha) v = (v << 8) | 0xFFu;
        return {float((v >> 24) & 0xFF) / 255.0f, float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
                float(v & 0xFF) / 255.0f};
    }
    // Nothing is clamped: an argument above 255 gives a channel above 1.
    static constexpr Color bytes(int r, int g, int b, int a = 255) {
        return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
    }
    [[nodiscard]] constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    [[nodiscard]] static constexpr std::uint8_t toByte(float c) {
        // Adding 0.5 before the cast rounds to nearest instead of down: 0.5 becomes 128.
        return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
};

inline Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// t is not clamped; outside [0, 1] the result runs past a or b: lerp(0, 10, 1.5) is 15.
constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

}  // namespace rf
