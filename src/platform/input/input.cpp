/*
 * Turns raw pointer, keyboard and controller changes into per-frame answers: pressed, held,
 * released, flicked. beginFrame() has to come first in a frame, because it wipes the one-frame
 * edges; the feeding calls then set edges and lasting held state, and the queries read both. With
 * journaling on, the changes that InputEvent can describe are also kept in order. apply() plays
 * such a change back through the same feeding calls, and state() with restore() supplies the
 * starting point for it.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace rf {

namespace {
// Read in both directions, so a key needs one entry here to be parsed, printed and accepted by
// isNamedKey(). The array size must match the entries: a spare slot would hold a null name, which
// the comparison in keyFromName() cannot take.
constexpr std::array<std::pair<Key, const char*>, 52> kKeyNames{{
    {Key::Escape, "Escape"},
    {Key::Enter, "Enter"},
    {Key::Space, "Space"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::C, "C"},
    {Key::A, "A"},
    {Key::B, "B"},
    {Key::D, "D"},
    {Key::E, "E"},
    {Key::F, "F"},
    {Key::G, "G"},
    {Key::H, "H"},
    {Key::I, "I"},
    {Key::J, "J"},
    {Key::K, "K"},
    {Key::L, "L"},
    {Key::M, "M"},
    {Key::N, "N"},
    {Key::O, "O"},
    {Key::P, "P"},
    {Key::Q, "Q"},
    {Key::R, "R"},
    {Key::S, "S"},
    {Key::T, "T"},
    {Key::U, "U"},
    {Key::V, "V"},
    {Key::W, "W"},
    {Key::X, "X"},
    {Key::Y, "Y"},
    {Key::Z, "Z"},
    {Key::Num0, "0"},
    {Key::Num1, "1"},
    {Key::Num2, "2"},
    {Key::Num3, "3"},
    {Key::Num4, "4"},
    {Key::Num5, "5"},
    {Key::Num6, "6"},
    {Key::Num7, "7"},
    {Key::Num8, "8"},
    {Key::Num9, "9"},
    {Key::Tab, "Tab"},
    {Key::Backspace, "Backspace"},
    {Key::F11, "F11"},
    {Key::Minus, "Minus"},
    {Key::Plus, "Plus"},
    {Key::PageUp, "PageUp"},
    {Key::PageDown, "PageDown"},
    {Key::Delete, "Delete"},
    {Key::Other, "Other"},
}};

// The position is the PadButton value: padButtonFromName() casts the index straight to the enum
// and padButtonName() indexes with it, so the order must follow the enum's.
constexpr std::array<const char*, static_cast<std::size_t>(PadButton::None)> kPadNames{"A",
                                                                                       "B",
                                                                                       "X",
                                                                                       "Y",
                                                                                       "Back",
                                                                                       "Guide",
                                                                                       "Start",
                                                                                       "LeftStick",
                                                                                       "RightStick",
                                                                                       "LeftShoulder",
                                                                                       "RightShoulder",
                                                                                       "DpadUp",
                                                                                       "DpadDown",
                                                                                       "DpadLeft",
                                                                                       "DpadRight"};

// PadButton::None converts to the number of real buttons, so the bounds checks below reject it
// along with anything past it.
std::size_t index(PadButton b) { return static_cast<std::size_t>(b); }

// Works on the magnitude and puts the sign back at the end. A raw 0.625 gives (0.625 - 0.25) /
// 0.75 = 0.5, and -0.625 gives -0.5; the cap keeps a reading slightly beyond 1 at exactly 1.
float deadZoned(float v) {
    const float a = std::abs(v);
    // Written as a negated test so that NaN, which fails every comparison, also reads as rest.
    if (!(a > Input::kDeadZone)) return 0.0f;
    // Rescaled so that movement starts from zero just past the dead zone.
    const float out = std::min((a - Input::kDeadZone) / (1.0f - Input::kDeadZone), 1.0f);
    return v < 0.0f ? -out : out;
}
}  // namespace

// Matching is exact, case included. An unknown name and the literal "Other" both come out as
// Key::Other, so callers have a single failure value to test.
Key keyFromName(std::string_view name) {
    for (const auto& [k, n] : kKeyNames)
        if (name == n && k != Key::Other) return k;
    // Aliases are tried after the table. "Back" here is a key, while padButtonFromName() gives the
    // controller button of that name.
    if (name == "Back" || name == "Esc") return Key::Escape;
    if (name == "Return") return Key::Enter;
    return Key::Other;
}

const char* keyName(Key key) {
    for (const auto& [k, n] : kKeyNames)
        if (k == key) return n;
    return "Other";
}

// Returns PadButton::None for an unknown name, which the press and hold queries answer with false.
PadButton padButtonFromName(std::string_view name) {
    for (std::size_t i = 0; i < kPadNames.size(); ++i)
        if (name == kPadNames[i]) return static_cast<PadButton>(i);
    return PadButton::None;
}

const char* padButtonName(PadButton button) {
    return index(button) < kPadNames.size() ? kPadNames[index(button)] : "None";
}

bool Input::keyPressed(Key k) const { return std::find(keys_.begin(), keys_.end(), k) != keys_.end(); }

// Clears only what lasts one frame; held buttons, held keys and the pointer position carry over
// until their own release or move.
void Input::beginFrame() {
    note({InputEvent::Kind::BeginFrame});
    pressed_ = false;
    secondaryPressed_ = false;
    released_ = false;
    keys_.clear();
    padPressed_.fill(false);
    anyPadPressed_ = false;
    // Taken before the frame's stick reading arrives, so navPressed() compares against the
    // previous frame even if setStick() runs several times in this one.
    stickBefore_ = stick_;
}

void Input::pointerDown(Vec2 pos) {
    note({InputEvent::Kind::PointerDown, pos});
    position_ = pos;
    pressed_ = true;
    held_ = true;
    lastDevice_ = InputDevice::Keyboard;
}

// Leaves lastDevice_ alone: a nudged mouse does not switch the hints away from the controller, a
// click does.
void Input::pointerMove(Vec2 pos) {
    note({InputEvent::Kind::PointerMove, pos});
    position_ = pos;
}

void Input::secondaryDown(Vec2 pos) {
    position_ = pos;
    secondaryPressed_ = true;
    secondaryHeld_ = true;
    lastDevice_ = InputDevice::Keyboard;
}

void Input::secondaryUp(Vec2 pos) {
    position_ = pos;
    secondaryHeld_ = false;
}

void Input::pointerUp(Vec2 pos) {
    note({InputEvent::Kind::PointerUp, pos});
    position_ = pos;
    // A release counts only after a press that was seen. A press and release within one frame
    // leave both edges set and held_ false, so a quick click is not lost.
    if (held_) released_ = true;
    held_ = false;
}

bool Input::keyHeld(Key k) const { return std::find(held_keys_.begin(), held_keys_.end(), k) != held_keys_.end(); }

// Each call adds a press for this frame, even for a key already down, but the held list keeps one
// entry per key.
void Input::keyDown(Key k) {
    note({InputEvent::Kind::KeyDown, {}, k});
    keys_.push_back(k);
    if (!keyHeld(k)) held_keys_.push_back(k);
    lastDevice_ = InputDevice::Keyboard;
}

// The press list is untouched, so a key tapped within one frame still reads as pressed though no
// longer held.
void Input::keyUp(Key k) {
    note({InputEvent::Kind::KeyUp, {}, k});
    held_keys_.erase(std::remove(held_keys_.begin(), held_keys_.end(), k), held_keys_.end());
}

bool Input::padPressed(PadButton b) const { return index(b) < kPadButtons && padPressed_[index(b)]; }

bool Input::padHeld(PadButton b) const { return index(b) < kPadButtons && padHeld_[index(b)]; }

// Scans in enum order, not arrival order: if Start and then B go down in one frame, B is returned.
PadButton Input::firstPadPressed() const {
    for (std::size_t i = 0; i < kPadButtons; ++i)
        if (padPressed_[i]) return static_cast<PadButton>(i);
    return PadButton::None;
}

// The change is journaled before the range check, so a replay receives the same call and ignores
// it the same way.
void Input::padDown(PadButton b) {
    note({InputEvent::Kind::PadDown, {}, Key::Other, b});
    if (index(b) >= kPadButtons) return;
    // Only the step from up to down is a press; a repeated down for a held button sets no new
    // edge. This must run before padHeld_ is set, or no press would ever register.
    if (!padHeld_[index(b)]) padPressed_[index(b)] = anyPadPressed_ = true;
    padHeld_[index(b)] = true;
    padUsed();
}

void Input::padUp(PadButton b) {
    note({InputEvent::Kind::PadUp, {}, Key::Other, b});
    if (index(b) < kPadButtons) padHeld_[index(b)] = false;
}

// The journal gets the raw position, because apply() comes back through here and the dead zone
// would otherwise be taken off twice.
void Input::setStick(Vec2 raw) {
    note({InputEvent::Kind::Stick, raw});
    const Vec2 before = stick_;
    stick_ = {deadZoned(raw.x), deadZoned(raw.y)};
    // The reader reports the stick every frame, so only a changed position away from rest makes
    // the controller the last device. A stick held still or springing back to centre does not take
    // the hints from the keyboard.
    if ((stick_.x != 0.0f || stick_.y != 0.0f) && (stick_.x != before.x || stick_.y != before.y)) padUsed();
}

void Input::setTriggers(float left, float right) {
    note({InputEvent::Kind::Triggers, {left, right}});
    const std::array<float, 2> before = triggers_;
    // A trigger has no negative side, so a reading below zero becomes rest.
    triggers_ = {std::max(deadZoned(left), 0.0f), std::max(deadZoned(right), 0.0f)};
    if (triggers_ != before && (triggers_[0] > 0.0f || triggers_[1] > 0.0f)) padUsed();
}

// Connection and loss are journaled as two kinds. On loss the family returns to Generic, whatever
// was passed.
void Input::setPad(bool connected, PadFamily family) {
    note({connected ? InputEvent::Kind::PadConnected : InputEvent::Kind::PadGone,
          {},
          Key::Other,
          PadButton::None,
          family});
    padConnected_ = connected;
    padFamily_ = connected ? family : PadFamily::Generic;
    if (!connected) {
        // No padUp() follows for a controller that is gone, so held buttons, stick and triggers
        // are reset here or they would stay stuck.
        padHeld_.fill(false);
        stick_ = {};
        triggers_ = {};
        // Hints must not keep naming buttons of an absent controller.
        if (lastDevice_ == InputDevice::Pad) lastDevice_ = InputDevice::Keyboard;
    }
}

bool Input::confirmPressed() const {
    return keyPressed(Key::Enter) || keyPressed(Key::Space) || padPressed(PadButton::A);
}

bool Input::backPressed() const { return keyPressed(Key::Escape) || padPressed(PadButton::B); }

bool Input::navPressed(NavDirection d) const {
    // True only in the frame that crosses kFlick, so a stick held over moves the focus once. With
    // sign -1, going from -0.3 to -0.7 is a flick, but -0.7 to -0.9 is not. The values are already
    // rescaled, so 0.6 here means about 0.7 of raw travel.
    const auto flick = [&](float now, float before, float sign) {
        return now * sign > kFlick && !(before * sign > kFlick);
    };
    switch (d) {
        case NavDirection::Up:
            return keyPressed(Key::Up) || padPressed(PadButton::DpadUp) || flick(stick_.y, stickBefore_.y, 1.0f);
        case NavDirection::Down:
            return keyPressed(Key::Down) || padPressed(PadButton::DpadDown) || flick(stick_.y, stickBefore_.y, -1.0f);
        case NavDirection::Left:
            return keyPressed(Key::Left) || padPressed(PadButton::DpadLeft) || flick(stick_.x, stickBefore_.x, -1.0f);
        case NavDirection::Right:
            return keyPressed(Key::Right) || padPressed(PadButton::DpadRight) || flick(stick_.x, stickBefore_.x, 1.0f);
    }
    return false;
}

// Comparing the stick with its frame-start value covers flicks, since a flick needs the two to
// differ. Pointer presses are not counted.
bool Input::anyPressed() const { return !keys_.empty() || anyPadPressed_ || stick_ != stickBefore_; }

bool Input::anyNavPressed() const {
    return navPressed(NavDirection::Up) || navPressed(NavDirection::Down) || navPressed(NavDirection::Left) ||
           navPressed(NavDirection::Right);
}

// Follows the player's bindings, unlike confirmPressed() and backPressed(), whose keys are fixed.
bool Input::actionPressed(Action action) const {
    return keyPressed(bindings_.key(action)) || padPressed(bindings_.button(action));
}

bool Input::actionHeld(Action action) const {
    return keyHeld(bindings_.key(action)) || padHeld(bindings_.button(action));
}

// Compares as integers, so an arbitrary code can be checked before it is cast to Key.
bool isNamedKey(int code) {
    for (const auto& [k, n] : kKeyNames)
        if (static_cast<int>(k) == code) return k != Key::Other;
    return false;
}

void Input::setScreenSize(Vec2 s) {
    // The window reports its size every frame; only a change is worth keeping.
    if (s == screen_) return;
    note({InputEvent::Kind::ScreenSize, s});
    screen_ = s;
}

// Goes through the ordinary feeding calls, so edges, held state and last device come out as they
// did live. If journaling is on, the applied change is journaled again.
void Input::apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::BeginFrame:
            return beginFrame();
        case K::PointerDown:
            return pointerDown(e.at);
        case K::PointerMove:
            return pointerMove(e.at);
        case K::PointerUp:
            return pointerUp(e.at);
        case K::KeyDown:
            return keyDown(e.key);
        case K::KeyUp:
            return keyUp(e.key);
        case K::ScreenSize:
            return setScreenSize(e.at);
        case K::PadDown:
            return padDown(e.button);
        case K::PadUp:
            return padUp(e.button);
        case K::Stick:
            return setStick(e.at);
        case K::Triggers:
            // setTriggers() packs left into x and right into y; this unpacks them in the same
            // order.
            return setTriggers(e.at.x, e.at.y);
        case K::PadConnected:
            return setPad(true, e.family);
        case K::PadGone:
            return setPad(false, e.family);
    }
}

// Clears in both directions: turning it on starts from an empty journal, and turning it off drops
// changes not yet taken.
void Input::setJournaling(bool on) {
    journaling_ = on;
    journal_.clear();
}

// The swap hands over the changes and leaves an empty journal; journaling itself stays as it was.
std::vector<InputEvent> Input::takeJournal() {
    std::vector<InputEvent> out;
    out.swap(journal_);
    return out;
}

Input::State Input::state() const {
    State s;
    s.pressed = pressed_;
    s.held = held_;
    s.released = released_;
    s.position = position_;
    s.screen = screen_;
    s.keys = keys_;
    s.heldKeys = held_keys_;
    // The button flags become lists of buttons in enum order, which restore() turns back into
    // flags.
    for (std::size_t i = 0; i < kPadButtons; ++i) {
        if (padPressed_[i]) s.padPressed.push_back(static_cast<PadButton>(i));
        if (padHeld_[i]) s.padHeld.push_back(static_cast<PadButton>(i));
    }
    s.stick = stick_;
    s.stickBefore = stickBefore_;
    s.triggers = {triggers_[0], triggers_[1]};
    s.padConnected = padConnected_;
    s.padFamily = padFamily_;
    s.lastDevice = lastDevice_;
    return s;
}

// Writes the fields directly instead of using the feeding calls, so nothing is journaled and no
// edge or device change arises beyond what the state holds.
void Input::restore(const State& s) {
    pressed_ = s.pressed;
    held_ = s.held;
    released_ = s.released;
    position_ = s.position;
    screen_ = s.screen;
    keys_ = s.keys;
    held_keys_ = s.heldKeys;
    padPressed_.fill(false);
    anyPadPressed_ = false;
    padHeld_.fill(false);
    // Buttons out of range are skipped, and anyPadPressed_ is rebuilt from the list because State
    // does not carry it.
    for (const PadButton b : s.padPressed)
        if (index(b) < kPadButtons) padPressed_[index(b)] = anyPadPressed_ = true;
    for (const PadButton b : s.padHeld)
        if (index(b) < kPadButtons) padHeld_[index(b)] = true;
    stick_ = s.stick;
    stickBefore_ = s.stickBefore;
    triggers_ = {s.triggers.x, s.triggers.y};
    padConnected_ = s.padConnected;
    padFamily_ = s.padFamily;
    lastDevice_ = s.lastDevice;
}

}  // namespace rf
