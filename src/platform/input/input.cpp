#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rf {

namespace {
constexpr std::array<std::pair<Key, const char*>, 8> kKeyNames{{
    {Key::Escape, "Escape"},
    {Key::Enter, "Enter"},
    {Key::Space, "Space"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::C, "C"},
}};
}  // namespace

Key keyFromName(std::string_view name) {
    for (const auto& [k, n] : kKeyNames)
        if (name == n) return k;
    if (name == "Back" || name == "Esc") return Key::Escape;
    if (name == "Return") return Key::Enter;
    return Key::Other;
}

const char* keyName(Key key) {
    for (const auto& [k, n] : kKeyNames)
        if (k == key) return n;
    return "Other";
}

bool Input::keyPressed(Key k) const { return std::find(keys_.begin(), keys_.end(), k) != keys_.end(); }

void Input::beginFrame() {
    pressed_ = false;
    released_ = false;
    keys_.clear();
}

void Input::pointerDown(Vec2 pos) {
    position_ = pos;
    pressed_ = true;
    held_ = true;
}

void Input::pointerMove(Vec2 pos) { position_ = pos; }

void Input::pointerUp(Vec2 pos) {
    position_ = pos;
    if (held_) released_ = true;
    held_ = false;
}

bool Input::keyHeld(Key k) const { return std::find(held_keys_.begin(), held_keys_.end(), k) != held_keys_.end(); }

void Input::keyDown(Key k) {
    keys_.push_back(k);
    if (!keyHeld(k)) held_keys_.push_back(k);
}

void Input::keyUp(Key k) { held_keys_.erase(std::remove(held_keys_.begin(), held_keys_.end(), k), held_keys_.end()); }

}  // namespace rf
