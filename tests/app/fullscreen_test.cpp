// F11 and Alt+Enter switch the real window between fullscreen and a window on any screen, and the
// choice is remembered for the next start: the real app, on SDL's dummy video driver (no display),
// with the keys queued as SDL events before the window opens, so its first frame reads them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app.h"
#include "app/options.h"
#include "common/platform_test_support.h"
#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;

void queueKey(SDL_Keycode key, Uint16 mod) {
    for (const Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
}

/// Starts the game in a window with `key` waiting in SDL's queue, plays a few frames and quits;
/// what settings.json then says of fullscreen.
std::string startPressing(const fs::path& data, SDL_Keycode key, Uint16 mod) {
    // The events subsystem the window starts later keeps this queue (SDL counts the starts).
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return std::string("SDL: ") + SDL_GetError();
    queueKey(key, mod);
    const fs::path script = data.parent_path() / "quit.txt";
    std::ofstream(script) << "wait 10\nquit\n";
    rowfall::AppOptions options;
    options.headless = false;
    options.seed = 3;
    options.dataDir = data.string();
    options.script = script.string();
    options.scene = "Start";
    int status = -1;
    {
        rowfall::App app(options);
        status = app.run();
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    if (status != 0) return "exit status " + std::to_string(status);
    const nlohmann::json settings = rowfall::test::readJson(data / "settings.json");
    return settings.is_object() && settings.contains("FULLSCREEN") ? settings["FULLSCREEN"].get<std::string>()
                                                                   : "no FULLSCREEN in settings.json";
}

TEST(Fullscreen, F11AndAltEnterSwitchItAndTheNextStartRemembers) {
    rf::test::ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    rf::test::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
    rowfall::test::TestFolder folder("rowfall_fullscreen");
    const fs::path data = folder / "data";
    fs::create_directories(data);

    // A window by default; F11 makes it fullscreen, and that is saved.
    EXPECT_EQ(startPressing(data, SDLK_F11, KMOD_NONE), "True");
    // The next start opens fullscreen, so the same switch (Alt+Enter this time) turns it off.
    EXPECT_EQ(startPressing(data, SDLK_RETURN, KMOD_LALT), "False");
    // Enter alone is the game's own key, not the switch.
    EXPECT_EQ(startPressing(data, SDLK_RETURN, KMOD_NONE), "False");
}

}  // namespace
