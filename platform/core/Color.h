/*
 * Holds an RGBA colour as four floats, with named constants, conversions to and from hex text and
 * bytes, blending and per-channel arithmetic. The operators treat alpha like the other three
 * channels and limit nothing, so a result can leave the 0 to 1 range until a caller limits it.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Mathf.h"

namespace platform {

// Linear RGBA colour with components in 0..1 (not clamped, so curves may overshoot).
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    static Color Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // Moves each channel from a towards b by t, with t outside 0 to 1 going past the ends: from 0
    // to 1 with t = 1.5 gives 1.5, where Lerp stops at 1.
    static Color LerpUnclamped(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // "#RRGGBB" or "#RRGGBBAA" (the # is optional); none when malformed.
    static std::optional<Color> FromHex(std::string_view hex);
    static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // "RRGGBB" (upper case, no #).
    std::string ToHexRGB() const;
    std::string ToHexRGBA() const;
    uint32_t ToRGBA32() const;

    Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales alpha too, so white times 0.5 is half transparent as well as grey.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    bool operator==(Color o) const;
    bool operator!=(Color o) const { return !(*this == o); }

    std::string ToString() const;

    template <class F> void Fields(F& f) { f("r", r); f("g", g); f("b", b); f("a", a); }
};

}  // namespace platform
