#pragma once
// The ball skins' pictures: each paints its design on the ball; every skin then gets the same
// shading and round outline. The engine draws them once the game has registered them.
namespace rowfall {

/// Hands every ball skin's picture to the engine, "Default" first (the shop's order).
void registerBallSkinPictures();

}  // namespace rowfall
