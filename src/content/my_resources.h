#pragma once
// MyResources: the game scene's catalogue of template objects (balls, bricks, pick-ups) and the few
// pictures the game screens use. Turns a kind name from a board record or a picker into its
// template, and finds the picture of the ball skin the player selected.
//
// Lives on the scene object tagged "ResourcesObject"; the game manager finds it at its creation.
#include <string>
#include <string_view>

#include "platform/render/sprites.h"
#include "platform/scene/object.h"

namespace rowfall {

class MyResources : public rf::Script<MyResources> {
  public:
    // Templates, set in the scene (kept inactive there and copied with rf::Engine::clone).
    rf::Ref<rf::SceneObject> BallTemplate;
    rf::Ref<rf::SceneObject> SquareTargetTemplate;
    rf::Ref<rf::SceneObject> CircularTargetTemplate;
    rf::Ref<rf::SceneObject> TriangleTargetTemplate;
    rf::Ref<rf::SceneObject> LTriangleTargetTemplate;
    rf::Ref<rf::SceneObject> RTriangleTargetTemplate;
    rf::Ref<rf::SceneObject> LTTriangleTargetTemplate;
    rf::Ref<rf::SceneObject> RTTriangleTargetTemplate;
    rf::Ref<rf::SceneObject> FeatureBallTemplate;
    rf::Ref<rf::SceneObject> FeatureCrossTemplate;
    rf::Ref<rf::SceneObject> FeatureGuardTemplate;
    rf::Ref<rf::SceneObject> FeatureHorizontalTemplate;
    rf::Ref<rf::SceneObject> FeatureMirrorTemplate;
    rf::Ref<rf::SceneObject> FeatureStarTemplate;
    rf::Ref<rf::SceneObject> FeatureVerticalTemplate;

    // Pictures, set in the scene.
    rf::SpriteId BallSprite = rf::SpriteShape::Ball;  // when the selected skin's picture is missing
    rf::SpriteId StarSprite = rf::SpriteShape::Star;
    rf::SpriteId LastRowSprite = rf::SpriteShape::LineHorizontal;  // "Clean Last Row" confirmation
    rf::SpriteId ThorSprite = rf::SpriteShape::Lightning;          // "Half Bricks" confirmation

    /// The template for a kind name, by exact, case-sensitive match; null (with an error line) for
    /// any other name, or when the scene left that template unset.
    [[nodiscard]] rf::SceneObject* GetTemplate(std::string_view name) const;

    /// The picture of the selected ball skin ("Sprites/Balls/<selectedBall>" among the built-in
    /// resources), or BallSprite when there is none.
    [[nodiscard]] rf::SpriteId GetSelectedSprite() const;

    void report(rf::StateReport& r) const override;
};

}  // namespace rowfall
