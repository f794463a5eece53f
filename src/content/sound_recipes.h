#pragma once
// The game's sounds and music, as synthesiser recipes: "click", "tick", "pop", "hit", "ding",
// "coin", "whoosh", "gameover", "win", "newbest", "music" (a seamless loop), "gift", "fail", "zap",
// "bubble", "shimmer", "shield", "slide", "blast", "ticktock" (the continue countdown).
namespace rowfall {

/// Hands every recipe to the engine's synthesiser.
void registerSoundRecipes();

}  // namespace rowfall
