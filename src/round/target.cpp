// Target: hits, scoring, breaking, colours and the danger areas of a brick.
#include "round/target.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "audio/audio_center.h"
#include "content/color_theme.h"
#include "foundation/ag.h"
#include "foundation/engine_extensions.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "round/gm.h"
#include "round/round_interfaces.h"

namespace rowfall {

// The label is settled at creation, before the first frame writes the counter. A brick with no
// label of its own ends with an empty handle, which every later use checks.
void Target::onCreate() {
    // A handle copied from a template points into the template: use our own label.
    if (!text || !isWithin(&text->object(), object())) text = object().getInChildren<rf::TextRenderer>();
}

// Drawing waits for the first frame, so a score or colour the maker set before it shows here
// without a redraw of its own.
void Target::onFirstFrame() {
    renderer = object().get<rf::SpriteRenderer>();
    if (!renderer) rf::log::warn("Target '{}': no SpriteRenderer; the colour is not shown", object().name());
    particles = findParticleTemplate();
    showScore();
    SetMaterialColor();
}

rf::SceneObject* Target::findParticleTemplate() const {
    if (rf::SceneObject* active = engine().findByTag(kParticleTag)) return active;
    // Templates are often kept inactive, which finding by tag does not see.
    for (rf::SceneObject* o : engine().allObjects())
        if (!o->destroyed() && o->compareTag(kParticleTag)) return o;
    return nullptr;
}

namespace {

// Without a theme in the scene a default BrickLook is used, so bricks can still be drawn.
BrickLook currentLook() {
    const My::ColorTheme* theme = My::ColorTheme::Instance();
    return theme ? theme->look : BrickLook{};
}

}  // namespace

// The look may derive the colour from the counter, so this can differ from the stored `color`.
rf::Color Target::shownColor() const { return currentLook().fill(color, score); }

void Target::showScore() {
    if (rf::TextRenderer* label = text.get()) {
        label->color = currentLook().ink(shownColor());
        label->text = std::to_string(score);
    }
}

// The first step runs on the old colour; SetMaterialColor then tints the brick and its label with
// the new one. After the frame's wait the label is fetched again and its ink worked out from the
// colour shown by then.
rf::Routine Target::textChange() {
    showScore();
    if (My::ColorTheme* theme = My::ColorTheme::Instance()) color = theme->GetRandomDifferentColor();
    SetMaterialColor();
    co_await rf::nextFrame();
    if (rf::TextRenderer* label = text.get()) label->color = currentLook().ink(shownColor());
}

// Rounding down makes the last hit count: a counter of 7 becomes 3 and scores 4, while 1 becomes
// 0, scores 1 and breaks the brick. The score must be lowered before TargetExplosion, which
// decides by the new counter.
void Target::PerformHalfReducer() {
    const int s = score;
    const int half = static_cast<int>(std::floor(static_cast<double>(s) * 0.5));
    score = half;
    TargetExplosion(s - half);
}

// With no theme the colour stays as it is.
void Target::ChangeColor() {
    if (const My::ColorTheme* theme = My::ColorTheme::Instance()) color = theme->GetDoupleUpColor(color);
}

void Target::SetMaterialColor() {
    const BrickLook look = currentLook();
    const rf::Color shown = look.fill(color, score);
    // Looked up here too, because a call can come before onFirstFrame has taken the renderer.
    if (!renderer) renderer = object().get<rf::SpriteRenderer>();
    if (rf::SpriteRenderer* r = renderer.get()) r->color = shown;
    // The number stays readable on whatever colour the brick now shows.
    if (rf::TextRenderer* label = text.get()) label->color = look.ink(shown);
    // Set both ways, so the edge goes away again when high contrast is switched off.
    if (rf::SceneObject* edge = object().findChild(kEdgeName)) edge->setActive(look.highContrast);
}

void Target::onTriggerBegin(const rf::Contact& contact) {
    rf::log::debug("Target trigger: {}", contact.otherTag);
    if (contact.otherTag == AG::Tag::DangerZone) {
        if (DangerPulse* pulse = object().getInChildren<DangerPulse>()) {
            pulse->setEnabled(true);
        } else {
            rf::log::warn("Target '{}': no Scaler to pulse", object().name());
        }
    } else if (contact.otherTag == AG::Tag::GameOverZone) {
        GameOver();
    }
}

// A brick made outside any game has no manager, and nothing happens.
void Target::GameOver() {
    if (GM* g = gameManager.get()) g->GameOver();
}

void Target::report(rf::StateReport& r) const {
    r.object["type"] = type;
    r.object["score"] = score;
    r.object["isKilled"] = isKilled;
}

}  // namespace rowfall
