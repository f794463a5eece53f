#pragma once
// Launcher: the home screen's launcher (the "Launcher" scene itself is built in scenes/home.cpp). Besides the star
// label it shows the last checkpoint the player reached, read from the checkpoint file.
#include "screens/launcher_base.h"

namespace rowfall {

class Launcher : public LauncherBase {
  public:
    /// "Last Checkpoint: N" when the last checkpoint is past 2; empty otherwise.
    rf::Ref<rf::UiLabel> LastCheckpointText;

    /// Star label, then the last checkpoint from the "Checkpoint" file.
    void UpdateScreen() override;
};

}  // namespace rowfall
