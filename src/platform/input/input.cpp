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
    note(InputEvent::Kind::BeginFrame);
    pressed_ = false;
    released_ = false;
    keys_.clear();
}

void Input::pointerDown(Vec2 pos) {
    note(InputEvent::Kind::PointerDown, pos);
    position_ = pos;
    pressed_ = true;
    held_ = true;
}

void Input::pointerMove(Vec2 pos) {
    note(InputEvent::Kind::PointerMove, pos);
    position_ = pos;
}

void Input::pointerUp(Vec2 pos) {
    note(InputEvent::Kind::PointerUp, pos);
    position_ = pos;
    if (held_) released_ = true;
    held_ = false;
}

bool Input::keyHeld(Key k) const { return std::find(held_keys_.begin(), held_keys_.end(), k) != held_keys_.end(); }

void Input::keyDown(Key k) {
    note(InputEvent::Kind::KeyDown, {}, k);
    keys_.push_back(k);
    if (!keyHeld(k)) held_keys_.push_back(k);
}

void Input::keyUp(Key k) {
    note(InputEvent::Kind::KeyUp, {}, k);
    held_keys_.erase(std::remove(held_keys_.begin(), held_keys_.end(), k), held_keys_.end());
}

void Input::setScreenSize(Vec2 s) {
    // The window reports its size every frame; only a change is worth keeping.
    if (s == screen_) return;
    note(InputEvent::Kind::ScreenSize, s);
    screen_ = s;
}

void Input::apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::BeginFrame:
            return beginFrame();
        case InputEvent::Kind::PointerDown:
            return pointerDown(e.at);
        case InputEvent::Kind::PointerMove:
            return pointerMove(e.at);
        case InputEvent::Kind::PointerUp:
            return pointerUp(e.at);
        case InputEvent::Kind::KeyDown:
            return keyDown(e.key);
        case InputEvent::Kind::KeyUp:
            return keyUp(e.key);
        case InputEvent::Kind::ScreenSize:
            return setScreenSize(e.at);
    }
}

void Input::setJournaling(bool on) {
    journaling_ = on;
    journal_.clear();
}

std::vector<InputEvent> Input::takeJournal() {
    std::vector<InputEvent> out;
    out.swap(journal_);
    return out;
}

Input::State Input::state() const { return {pressed_, held_, released_, position_, screen_, keys_, held_keys_}; }

void Input::restore(const State& s) {
    pressed_ = s.pressed;
    held_ = s.held;
    released_ = s.released;
    position_ = s.position;
    screen_ = s.screen;
    keys_ = s.keys;
    held_keys_ = s.heldKeys;
}

}  // namespace rf
