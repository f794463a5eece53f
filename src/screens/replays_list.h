#pragma once
// ReplaysList: the home screen's list of kept replays, on the "Replays" window. Opening the window
// reads the list afresh (when, mode, how it ended, how long); a row's WATCH plays that game back,
// SHARE copies its file where the player finds it. The keyboard works it too: Up and Down pick a
// row, Enter watches it, S shares it, Escape closes the window.
#include <vector>

#include "foundation/replay_desk.h"
#include "platform/scene/object.h"

namespace rf {
class ModalWindow;
class UiLabel;
class UiImage;
}  // namespace rf

namespace rowfall {

class ReplaysList : public rf::Script<ReplaysList> {
  public:
    rf::Ref<rf::ModalWindow> window;
    std::vector<rf::Ref<rf::UiLabel>> rows;
    std::vector<rf::Ref<rf::UiImage>> rowBacks;
    std::vector<rf::Ref<rf::SceneObject>> watchButtons;
    std::vector<rf::Ref<rf::SceneObject>> shareButtons;
    rf::Ref<rf::UiLabel> status;

    /// Opens the window on the list as it stands now.
    void open();
    void watch(int row);
    void share(int row);

    /** while the window is open: the keys */
    void onFrame() override;
    void report(rf::StateReport& r) const override;

  private:
    void fill();
    void select(int row);

    std::vector<ReplayListing> listing_;
    int selected_ = 0;
};

}  // namespace rowfall
