#include "foundation/ag.h"

#include "platform/log/log.h"

namespace rowfall {

AG& AG::Instance() {
    if (AG* live = Singleton<AG>::Instance()) return *live;
    // Reached only while the app shuts down (or with no engine): the constants, the class-wide
    // state and the preferences keep working for the last saves. One per run, never in a scene.
    struct Detached {
        AG ag;
    };
    return rf::Run::current().get<Detached>().ag;
}

AG::RunState& AG::run() { return rf::Run::current().get<RunState>(); }

const GameSave* AG::DailyGame() {
    if (!rf::Engine::exists()) return nullptr;
    return std::any_cast<GameSave>(&rf::Engine::current().sceneArgument());
}

void AG::onCreate() {
    // Debug lines are diagnostics for developers; players' builds stay silent.
    applyLogPolicy(rf::log::developmentBuild());
    settings.Load();
}

void AG::applyLogPolicy(bool developmentBuild) {
    if (!developmentBuild && !KeepDebugLog()) rf::log::setEnabled(false);
}

float AG::getCameraHalfWidth() const {
    return GameMode() == GAME_MODE::DAILY_CHALLANGE_MODE ? CONF::DailyChallenge::CAMERA_HALFWIDTH
                                                         : CONF::Normal::CAMERA_HALFWIDTH;
}

int AG::getRowCount() const {
    static_assert(CONF::Normal::ROW_COUNT == CONF::DailyChallenge::ROW_COUNT, "both modes share the row count");
    return GameMode() == GAME_MODE::DAILY_CHALLANGE_MODE ? CONF::DailyChallenge::ROW_COUNT : CONF::Normal::ROW_COUNT;
}

int AG::getColumnCount() const {
    return GameMode() == GAME_MODE::DAILY_CHALLANGE_MODE ? CONF::DailyChallenge::COLUMN_COUNT
                                                         : CONF::Normal::COLUMN_COUNT;
}

}  // namespace rowfall
