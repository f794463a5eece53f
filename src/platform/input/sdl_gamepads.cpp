#include <SDL.h>

#include <array>
#include <memory>
#include <string>

#include "platform/core/sdl_init_lock.h"
#include "platform/input/gamepads.h"
#include "platform/input/input.h"
#include "platform/log/log.h"

namespace rf {

namespace {

constexpr std::array<SDL_GameControllerButton, static_cast<std::size_t>(PadButton::None)> kSdlButtons{
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};

PadFamily familyOf(SDL_GameController* pad) {
    switch (SDL_GameControllerGetType(pad)) {
        case SDL_CONTROLLER_TYPE_XBOX360:
        case SDL_CONTROLLER_TYPE_XBOXONE:
            return PadFamily::Xbox;
        case SDL_CONTROLLER_TYPE_PS3:
        case SDL_CONTROLLER_TYPE_PS4:
        case SDL_CONTROLLER_TYPE_PS5:
            return PadFamily::PlayStation;
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
        case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
            return PadFamily::Nintendo;
        default:
            return PadFamily::Generic;
    }
}

float axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
    return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
}

}  // namespace

struct Gamepads::State {
    bool started = false;
    SDL_GameController* pad = nullptr;
    SDL_JoystickID id = -1;
    int seenJoysticks = 0;
    std::array<bool, kSdlButtons.size()> down{};
};

Gamepads::Gamepads() : state_(std::make_unique<State>()) {
    {
        const std::lock_guard lock(sdlInitLock());  // the sound device may be starting SDL audio on a worker
        // Buttons by their place on the pad, whatever is printed on them: the game's A is always the
        // bottom face button, and the glyphs show that button's own label.
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            log::warn("no controller support: {}", SDL_GetError());
            return;
        }
    }
    // The reader polls; events nobody reads would only fill SDL's queue.
    state_->started = true;
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
}

Gamepads::~Gamepads() {
    if (!state_->started) return;
    if (state_->pad) SDL_GameControllerClose(state_->pad);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::available() const { return state_->started; }

std::string Gamepads::name() const {
    const char* n = state_->pad ? SDL_GameControllerName(state_->pad) : nullptr;
    return n ? n : "";
}

void Gamepads::poll(Input& input) {
    State& s = *state_;
    if (!s.started) return;
    SDL_GameControllerUpdate();  // also notices controllers plugged in or pulled out
    if (s.pad && !SDL_GameControllerGetAttached(s.pad)) {
        log::info("controller disconnected: {}", name());
        SDL_GameControllerClose(s.pad);
        s.pad = nullptr;
        s.id = -1;
        s.down.fill(false);
        input.setPad(false, PadFamily::Generic);
    }
    if (!s.pad) {
        const int count = SDL_NumJoysticks();
        if (count != s.seenJoysticks) {
            // What a player needs to write a mapping for a controller SDL does not know.
            s.seenJoysticks = count;
            for (int i = 0; i < count; ++i) {
                char guid[33] = {};
                SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), guid, sizeof guid);
                const char* n = SDL_JoystickNameForIndex(i);
                log::info("joystick {}: {}, GUID {}, {}", i, n ? n : "?", guid,
                          SDL_IsGameController(i) ? "mapped" : "no mapping");
            }
        }
        for (int i = 0; i < count; ++i) {
            if (!SDL_IsGameController(i)) continue;
            s.pad = SDL_GameControllerOpen(i);
            if (!s.pad) continue;
            s.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s.pad));
            input.setPad(true, familyOf(s.pad));
            log::info("controller connected: {}", name());
            // Buttons already held when it arrives do not count as presses.
            for (std::size_t b = 0; b < kSdlButtons.size(); ++b)
                s.down[b] = SDL_GameControllerGetButton(s.pad, kSdlButtons[b]) != 0;
            break;
        }
        if (!s.pad) return;
    }
    for (std::size_t b = 0; b < kSdlButtons.size(); ++b) {
        const bool now = SDL_GameControllerGetButton(s.pad, kSdlButtons[b]) != 0;
        if (now && !s.down[b]) input.padDown(static_cast<PadButton>(b));
        if (!now && s.down[b]) input.padUp(static_cast<PadButton>(b));
        s.down[b] = now;
    }
    // SDL's stick y grows downward; the engine's grows upward.
    input.setStick({axis(s.pad, SDL_CONTROLLER_AXIS_LEFTX), -axis(s.pad, SDL_CONTROLLER_AXIS_LEFTY)});
    input.setTriggers(axis(s.pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT), axis(s.pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
}

}  // namespace rf
