#pragma once
// Target: a brick. Every ball hit takes one off its counter and scores one point; at zero the game
// manager removes it and it breaks in a burst of its colour. A brick in the danger area pulses its
// counter; one in the game-over area, or touching something tagged "Danger", ends the game. Every
// brick shape shares this script; the shape lives in the template.
//
// Scene needs: a solid rf::Collider and an rf::SpriteRenderer on the brick's object (the sprite's
// tint is the brick colour), an rf::TextRenderer on the brick or a child for the counter, a Scaler
// beside that label for the danger pulse, and somewhere in the scene one object tagged
// Target::kParticleTag carrying an idle rf::ParticleEmitter (the break-burst template).
#include <string>

#include "platform/core/math.h"
#include "platform/render/render.h"
#include "platform/scene/object.h"

namespace rowfall {

class GM;

class Target : public rf::Script<Target> {
  public:
    /// Tag of the break-burst template object (active or not).
    static constexpr const char* kParticleTag = "BrickParticles";
    /// How long a burst copy lives before it is destroyed.
    static constexpr float kParticleLifetime = 2.0f;

    /// The counter label (the brick's own one is found again in every copy).
    rf::Ref<rf::TextRenderer> text;
    /// The brick's kind name (Square, Triangle, ...), set in each template.
    std::string type;
    /// Hits still needed to break the brick; set by whoever creates it.
    int score = 0;
    rf::Color color{};
    /// Removed from the board: later hits and kill requests are refused.
    bool isKilled = false;
    /// The game this brick belongs to, handed over by its maker before the brick's creation hook
    /// (GM::make). Empty for a brick made outside any game: it counts its hits for no one.
    rf::Ref<GM> gameManager;
    /// The break-burst template, found in the brick's first frame by kParticleTag.
    rf::Ref<rf::SceneObject> particles;
    /// The brick's own renderer, taken in its first frame.
    rf::Ref<rf::SpriteRenderer> renderer;

    /// One ball hit: refused while the round is over or once killed; otherwise counter - 1, a point.
    void CollisionWithBall();
    /// Scores `power`, then breaks the brick at a counter of 0 or less, or shows the new counter.
    void TargetExplosion(int power);
    /// "Half Bricks": counter halved (rounded down), the difference scored.
    void PerformHalfReducer();
    /// Asks the game manager to remove this brick.
    void KillTarget();
    /// A copy of the burst template at the brick, in the brick's colour, gone 2 s later.
    void PlayParticles();
    /// The double-up colour of the current colour; does not redraw (used before the first frame).
    void ChangeColor();
    /// Shows the brick as the current look has it: `color` (or its counter range's colour), the
    /// number's ink, and the high-contrast edge on or off.
    void SetMaterialColor();
    /// The colour the brick is drawn in now.
    [[nodiscard]] rf::Color shownColor() const;
    /// The child object that draws the high-contrast edge, when the template has one.
    static constexpr const char* kEdgeName = "Edge";
    /// Ends the game through the game manager (which ignores repeats once it is over).
    void GameOver();

    /** creation: finds the brick's own counter label */
    void onCreate() override;
    /** first frame: takes the renderer and the burst template, shows the counter and the colour */
    void onFirstFrame() override;
    /** "Danger" ends the game; "Target", "Zone" and "Wall" do nothing; anything else is a ball hit */
    void onCollisionBegin(const rf::Contact& contact) override;
    /** "DangerZone" switches the counter's pulse on; "GameOverZone" ends the game */
    void onTriggerBegin(const rf::Contact& contact) override;
    void report(rf::StateReport& r) const override;

  private:
    /// Shows the new counter and a new colour, then whitens the label again a frame later.
    rf::Routine textChange();
    void showScore();
    [[nodiscard]] rf::SceneObject* findParticleTemplate() const;
};

}  // namespace rowfall
