/*
 * Runs both registrations under one once_flag, so threads arriving during the first call wait
 * until it finishes.
 */
#include "content/content.h"

#include <mutex>

#include "content/ball_skins.h"
#include "content/sound_recipes.h"

namespace rowfall {

void registerContent() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerBallSkinPictures();
        registerSoundRecipes();
    });
}

}  // namespace rowfall
