#pragma once
// The game's palette, the soft colours its screens share: deep blue-violet grounds, pastel accents,
// and the one rule for the ink of text on any of them (inkOn).
#include "platform/core/math.h"

namespace rowfall::ui_palette {

inline constexpr rf::Color kBackground = rf::Color::hex(0x15172B);
inline constexpr rf::Color kPanel = rf::Color::hex(0x232946);
inline constexpr rf::Color kPanelRaised = rf::Color::hex(0x2E3560);
inline constexpr rf::Color kTrack = rf::Color::hex(0x1A1F38);
inline constexpr rf::Color kText = rf::Color::hex(0xF4F5FF);
inline constexpr rf::Color kTextMuted = rf::Color::hex(0xA7AED6);
inline constexpr rf::Color kInk = rf::Color::hex(0x161A2B);  // text on light buttons
inline constexpr rf::Color kGreen = rf::Color::hex(0x6EE7A0);
inline constexpr rf::Color kBlue = rf::Color::hex(0x4FD1FF);
inline constexpr rf::Color kViolet = rf::Color::hex(0x7C8CFF);
inline constexpr rf::Color kPink = rf::Color::hex(0xFF5E7E);
inline constexpr rf::Color kYellow = rf::Color::hex(0xFFE066);
inline constexpr rf::Color kOrange = rf::Color::hex(0xFFB347);

/// Every text stands out from what it sits on by this contrast ratio or more, whatever its size.
inline constexpr float kMinTextContrast = 4.5f;

/// The ink of text on `fill`: `light` where it stands out by kMinTextContrast or more (the deep
/// grounds), else the dark kInk where that stands out more (every pastel accent takes it).
[[nodiscard]] rf::Color inkOn(rf::Color fill, rf::Color light = kText);

}  // namespace rowfall::ui_palette
