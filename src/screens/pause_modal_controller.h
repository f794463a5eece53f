#pragma once
// PauseModalController: the pause window's quit button. In a daily challenge it reads "Quit" with
// its own picture (it leads back to the calendar); in a normal game it stays as the scene built it.
#include "platform/render/sprites.h"
#include "platform/scene/object.h"

namespace rf {
class UiLabel;
class UiImage;
}  // namespace rf

namespace rowfall {

class PauseModalController : public rf::Script<PauseModalController> {
  public:
    rf::Ref<rf::UiLabel> QuitText;
    rf::Ref<rf::UiImage> QuitImage;
    rf::SpriteId QuitSprite{};

    /** scene start: relabels the quit button in daily-challenge mode */
    void onFirstFrame() override;
};

}  // namespace rowfall
