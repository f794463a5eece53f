#pragma once
// What a hint prints for a key or a controller button: the key's name, or the label on the button
// of the controller in hand. Buttons are named by their place (input.h), and families print
// different things there: the bottom face button reads A on most pads, a cross on PlayStation ones
// and B on Nintendo ones (whose A sits on the right).
#include <string>

#include "platform/input/input.h"

namespace rf {

/// "Space", "Enter", "Left", "C", "1".
[[nodiscard]] std::string keyGlyph(Key key);
/// "A", "\u2715" (cross), "B", "LB", "L1", "L", "Start", "Options", "+".
[[nodiscard]] std::string padGlyph(PadButton button, PadFamily family);

/// What a hint names: the remappable actions and the fixed moves every screen knows.
enum class HintKey { Fire, Collect, Pause, BoosterOne, BoosterTwo, Confirm, Back, Aim };

/// The glyph for `hint` on the device the player used last ("Space" or "A"; aiming reads "Left/Right"
/// or "Stick").
[[nodiscard]] std::string hintGlyph(const Input& input, HintKey hint);

/// `text` with every {fire}, {collect}, {pause}, {booster1}, {booster2}, {confirm}, {back} and {aim}
/// replaced by its glyph; other braces are left as they are.
[[nodiscard]] std::string expandHint(const Input& input, const std::string& text);

}  // namespace rf
