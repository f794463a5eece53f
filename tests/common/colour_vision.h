/*
 * Turns colours into numbers that a check can compare. An engine colour or a packed pixel becomes
 * an Rgb, simulate() can pass it through a kind of vision, and a pair then goes through labOf() to
 * deltaE2000(), or straight to contrastRatio(). Callers hand over gamma-encoded sRGB throughout;
 * the functions that mix channels convert to linear light themselves, so converting beforehand
 * would apply the curve twice. Nothing here keeps state.
 */
#pragma once
// Colour science for the colour checks: what a colour looks like with a colour-vision deficiency
// (the Machado, Oliveira and Fernandes 2009 model at severity 1.0: protanopia, deuteranopia,
// tritanopia), the CIE Lab colour of an sRGB colour, the CIEDE2000 colour difference, and WCAG's
// contrast ratio.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/core/math.h"

namespace rowfall::test {

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
// For loops over the kinds of vision. A new enumerator has to be added here, in visionName() and
// in simulate(), whose matrix choice ends in kTritan for whatever is not matched.
inline constexpr Vision kVisions[] = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia};

inline const char* visionName(Vision v) {
    switch (v) {
        case Vision::Normal:
            return "normal vision";
        case Vision::Protanopia:
            return "protanopia";
        case Vision::Deuteranopia:
            return "deuteranopia";
        case Vision::Tritanopia:
            return "tritanopia";
    }
    return "";
}

inline double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
inline double toGamma(double c) {
    // The matrices have negative entries and some above 1, so results can leave the range. Pure
    // green through kProtan gives a linear red of 1.052583, which is cut to 1.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

struct Rgb {
    double r, g, b;  // sRGB, 0..1
};

inline Rgb rgbOf(rf::Color c) { return {c.r, c.g, c.b}; }
/// A pixel of rf::Image (0xRRGGBBAA).
inline Rgb rgbOfPixel(std::uint32_t p) {
    // The lowest byte, alpha, is ignored. 0xFF800040 gives red 1, green 128/255 or about 0.502,
    // and blue 0.
    return {double((p >> 24) & 0xFFu) / 255.0, double((p >> 16) & 0xFFu) / 255.0, double((p >> 8) & 0xFFu) / 255.0};
}

/// The colour as seen with `v`: the model's matrix applied to linear RGB.
inline Rgb simulate(Rgb c, Vision v) {
    using M = std::array<std::array<double, 3>, 3>;
    // Rows of these matrices sum to 1 apart from rounding, so greys stay grey. A mistyped entry
    // would tint them.
    static constexpr M kProtan{
        {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
    static constexpr M kDeutan{
        {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
    static constexpr M kTritan{
        {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
    // Returned untouched, which spares normal vision the rounding of a trip to linear and back.
    if (v == Vision::Normal) return c;
    const M& m = v == Vision::Protanopia ? kProtan : v == Vision::Deuteranopia ? kDeutan : kTritan;
    const double l[3] = {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    double out[3];
    for (int i = 0; i < 3; ++i) out[i] = toGamma(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2]);
    return {out[0], out[1], out[2]};
}

struct Lab {
    double L, a, b;
};

/// CIE Lab under D65.
inline Lab labOf(Rgb c) {
    const double r = toLinear(c.r), g = toLinear(c.g), b = toLinear(c.b);
    // Dividing by the white point brings white to about 1 on all three axes, so its a and b come
    // out near 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // The straight piece near zero keeps black finite and exact: f(0) is 16/116, which makes L
    // equal 0.
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

/// CIEDE2000 (kL = kC = kH = 1), as Sharma, Wu and Dalal (2005) give it.
inline double deltaE2000(Lab p, Lab q) {
    constexpr double kPi = 3.14159265358979323846;
    const auto rad = [](double d) { return d * kPi / 180.0; };
    const auto deg = [](double r) { return r * 180.0 / kPi; };
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cBar7 = std::pow((c1 + c2) / 2.0, 7.0);
    const double g = 0.5 * (1.0 - std::sqrt(cBar7 / (cBar7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * p.a, a2 = (1.0 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    const auto hue = [&](double b, double a) {
        if (a == 0.0 && b == 0.0) return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dL = q.L - p.L, dC = c2p - c1p;
    double dh = 0.0;
    if (c1p * c2p != 0.0) {
        dh = h2 - h1;
        // Takes the short way round the hue circle: from 350 to 10 degrees is -340, which becomes
        // 20.
        if (dh > 180.0) dh -= 360.0;
        if (dh < -180.0) dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2.0));
    const double lBar = (p.L + q.L) / 2.0, cBarP = (c1p + c2p) / 2.0;
    // If either colour is grey its hue counts as 0, so the plain sum is already the other's hue.
    // Otherwise the mean must respect the wrap: 350 and 10 give 0, not 180.
    double hBar = h1 + h2;
    if (c1p * c2p != 0.0) {
        if (std::abs(h1 - h2) <= 180.0)
            hBar = (h1 + h2) / 2.0;
        else
            hBar = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(rad(hBar - 30.0)) + 0.24 * std::cos(rad(2.0 * hBar)) +
                     0.32 * std::cos(rad(3.0 * hBar + 6.0)) - 0.20 * std::cos(rad(4.0 * hBar - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hBar - 275.0) / 25.0, 2.0));
    const double cBarP7 = std::pow(cBarP, 7.0);
    const double rc = 2.0 * std::sqrt(cBarP7 / (cBarP7 + std::pow(25.0, 7.0)));
    const double sl = 1.0 + 0.015 * std::pow(lBar - 50.0, 2.0) / std::sqrt(20.0 + std::pow(lBar - 50.0, 2.0));
    const double sc = 1.0 + 0.045 * cBarP, sh = 1.0 + 0.015 * cBarP * t;
    const double rt = -std::sin(rad(2.0 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2.0) + std::pow(dC / sc, 2.0) + std::pow(dH / sh, 2.0) +
                     rt * (dC / sc) * (dH / sh));
}

/// WCAG 2 contrast ratio of two opaque colours: 1 (the same) to 21 (black on white).
inline double contrastRatio(Rgb x, Rgb y) {
    const auto lum = [](Rgb c) { return 0.2126 * toLinear(c.r) + 0.7152 * toLinear(c.g) + 0.0722 * toLinear(c.b); };
    // The larger luminance goes on top below, so argument order does not matter. Black on white is
    // 1.05 / 0.05 = 21.
    const double lx = lum(x), ly = lum(y);
    return (std::max(lx, ly) + 0.05) / (std::min(lx, ly) + 0.05);
}

}  // namespace rowfall::test
