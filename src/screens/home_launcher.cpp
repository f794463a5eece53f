#include "screens/home_launcher.h"

#include <optional>

#include "foundation/ag.h"
#include "foundation/board_records.h"
#include "foundation/utility.h"
#include "platform/ui/ui.h"

namespace rowfall {

void Launcher::UpdateScreen() {
    if (rf::UiLabel* label = StarText.get()) label->text = std::to_string(AG::Instance().pref.StarCount);

    // A missing (or damaged, then set aside) file is no record: the label stays empty.
    const std::optional<GameCheckpoint> record = Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint);
    rf::UiLabel* checkpoint = LastCheckpointText.get();
    if (!checkpoint) return;
    checkpoint->text.clear();
    // Checkpoint 2 is where every game starts over, so it is not worth showing.
    if (record && record->getLastCheckpoint() > 2) {
        checkpoint->text = "Last Checkpoint: " + std::to_string(record->getLastCheckpoint());
    }
}

}  // namespace rowfall
