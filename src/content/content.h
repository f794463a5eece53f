#pragma once
// What the game hands the engine before anything runs: its ball skins' pictures and its sound
// recipes. (Its palette is a plain table the game's screens read: content/palette.h.)
namespace rowfall {

/// Registers the game's content with the engine, once per process; later calls do nothing.
void registerContent();

}  // namespace rowfall
