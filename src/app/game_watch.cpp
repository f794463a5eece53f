/*
 * Turns the game manager's state after each frame into a fresh reading and compares it with the
 * previous one to find where volleys start and end. A volley that starts and ends between two
 * calls is not counted.
 */
#include "app/game_watch.h"

#include "daily/daily_challenge_gm.h"
#include "foundation/ag.h"
#include "platform/ui/ui.h"
#include "round/gm.h"

namespace rowfall {

void GameWatch::afterFrame() {
    GameReading now;
    if (GM* gm = GM::getInstance()) {
        now.present = true;
        now.level = gm->currentLevel;
        now.score = gm->score;
        now.over = gm->state == GameState::GAMEOVER;
        now.roundRunning = !gm->isCurrentRoundFinished;
        if (auto* daily = dynamic_cast<DailyChallengeGM*>(gm)) {
            now.daily = true;
            now.remainingRows = daily->dailyChallengeGame ? daily->dailyChallengeGame->remainingRowCount : 0;
            now.won = now.over && now.remainingRows == 0 && gm->levelTargetCount <= 0;
            // A loss may still be continued until the offer runs out and the result window opens.
            const rf::SceneObject* failed = now.over ? gm->engine().findByName(AG::Modals::ChallengeFailed()) : nullptr;
            const rf::ModalWindow* window = failed ? failed->get<rf::ModalWindow>() : nullptr;
            now.settled = now.won || (window && window->isOpen());
        }
    }
    // Both edges need the old reading, so it is replaced last. A manager that vanishes mid-volley
    // ends no round.
    roundEnded_ = reading_.present && now.present && reading_.roundRunning && !now.roundRunning;
    // A volley already running when a manager first appears counts too.
    if (now.present && now.roundRunning && !(reading_.present && reading_.roundRunning)) ++shots_;
    reading_ = now;
}

// A daily loss reads "lost" at game over, even before the reading is settled.
std::string GameWatch::result() const {
    if (!reading_.over) return "cut";
    if (reading_.daily) return reading_.won ? "won" : "lost";
    return "over";
}

}  // namespace rowfall
