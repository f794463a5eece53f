// GM, pick-ups and boosters. The pick-up handlers run from a ball's trigger report, after the
// physics step. The two boosters, "Clean Last Row" and "Half Bricks", share one flow: the button
// pauses the game and opens the purchase window (or, short of stars, the free-stars one); its OK
// applies the booster and charges it only if a brick was there to act on; either way the game
// resumes.
//
// Sections: pick-ups, the boosters, stars.
#include "audio/audio_center.h"
#include "content/my_resources.h"
#include "platform/core/saturating.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"
#include "round/ball.h"
#include "round/cell.h"
#include "round/features.h"
#include "round/gm.h"
#include "round/target.h"

namespace rowfall {

// ---------------------------------------------------------------------------------------------
// Pick-ups

void GM::FeatureAddBall(rf::SceneObject& feature) {
    rf::log::debug("FeatureAddBall");
    AudioCenter::PlayHitNewBallFeature();
    AddNewBall();
    feature.destroy();
}

void GM::FeatureAddStar(rf::SceneObject& feature) {
    AudioCenter::PlayHitStarFeature();
    updateStarCount(1);
    feature.destroy();
}

void GM::FeatureCross(rf::SceneObject& feature) {
    AudioCenter::PlayHitLineFeatures();
    rowfall::FeatureCross* cross = feature.get<rowfall::FeatureCross>();
    if (cross) cross->drawLine();

    const Cell* cell = nullptr;
    for (const rf::SceneObject* o = &feature; o && !cell; o = o->parent()) cell = o->get<Cell>();
    if (!cell) {
        rf::log::error("FeatureCross: the pick-up '{}' has no Cell; no line hits", feature.name());
        return;
    }
    if (!cross) {
        rf::log::error("FeatureCross: the pick-up '{}' has no FeatureCross; no line hits", feature.name());
        return;
    }
    rf::log::debug("FeatureCross: {} horizontal:{} vertical:{}", cell->toString(), cross->horizontal, cross->vertical);
    // One hit each, as a ball would give; a brick broken by it empties its cell at once.
    const int row = cell->row;
    const int column = cell->column;
    const auto hit = [this](int r, int c) {
        if (rf::SceneObject* o = objectAt(r, c))
            if (Target* target = o->get<Target>()) target->CollisionWithBall();
    };
    if (cross->horizontal)
        for (int j = 0; j < columnCount(); ++j) hit(row, j);
    if (cross->vertical)
        for (int i = 0; i < rowCount(); ++i) hit(i, column);
}

void GM::FeatureMirror(Ball& ball, rf::SceneObject& feature) {
    if (rowfall::FeatureMirror* mirror = feature.get<rowfall::FeatureMirror>()) {
        mirror->Mirror(ball);
    } else {
        rf::log::error("FeatureMirror: the pick-up '{}' has no FeatureMirror", feature.name());
    }
}

void GM::FeatureGuard(Ball& ball, rf::SceneObject& feature) {
    if (rowfall::FeatureGuard* guard = feature.get<rowfall::FeatureGuard>()) {
        guard->Guard(ball);
    } else {
        rf::log::error("FeatureGuard: the pick-up '{}' has no FeatureGuard", feature.name());
    }
}

void GM::AddFeatureCross(rowfall::FeatureCross* c) {
    if (c) featureCrosses.emplace_back(c);
}

void GM::AddFeatureGuard(rowfall::FeatureGuard* g) {
    if (g) featureGuards.emplace_back(g);
}

void GM::AddFeatureMirror(rowfall::FeatureMirror* m) {
    if (m) featureMirros.emplace_back(m);
}

// ---------------------------------------------------------------------------------------------
// The boosters

struct GM::Booster {
    const char* name;   // for log lines
    const char* title;  // the purchase window's title
    int cost;
    rf::SpriteId MyResources::*sprite;  // the purchase window's picture, from the catalogue
    void (GM::*perform)();              // the purchase window's OK
};

const GM::Booster GM::kCleanLastRow{"LastRowKiller", AG::Message::CleanLastRow, AG::COST::LAST_ROW_KILLER_COST,
                                    &MyResources::LastRowSprite, &GM::PerformLastRowKiller};
const GM::Booster GM::kHalfBricks{"HalfReducer", AG::Message::HalfBricks, AG::COST::HALF_REDUCER_COST,
                                  &MyResources::ThorSprite, &GM::PerformHalfReducer};

void GM::LastRowKiller() { offerBooster(kCleanLastRow); }

void GM::HalfReducer() { offerBooster(kHalfBricks); }

void GM::PerformLastRowKiller() { chargeBooster(kCleanLastRow, LastRowClean()); }

void GM::PerformHalfReducer() { chargeBooster(kHalfBricks, halveEveryBrick()); }

void GM::offerBooster(const Booster& booster) {
    PauseGame();
    RoundWindows* launcher = gameAction.get();
    if (!launcher) {
        rf::log::error("{}: no launcher", booster.name);
        ResumeGame();
        return;
    }
    if (AG::Instance().pref.StarCount < booster.cost) {
        launcher->ShowNotEnoughStarModal([this] { ResumeGame(); });
        return;
    }
    const Booster* chosen = &booster;
    launcher->ShowBuyConfirmModal(
        booster.title, booster.cost, resources ? (*resources).*booster.sprite : rf::SpriteId{},
        [this, chosen] { (this->*chosen->perform)(); }, [this] { ResumeGame(); });
}

void GM::chargeBooster(const Booster& booster, bool acted) {
    if (acted) {
        AudioCenter::PlayLastRowKillerOrThorUsed();
        updateStarCount(-booster.cost);
    }
    ResumeGame();
}

bool GM::halveEveryBrick() {
    bool found = false;
    for (int i = 0; i < rowCount(); ++i) {
        for (int j = 0; j < columnCount(); ++j) {
            rf::SceneObject* o = objectAt(i, j);
            Target* target = o ? o->get<Target>() : nullptr;
            if (!target) continue;
            found = true;
            target->PerformHalfReducer();
            target->PlayParticles();
        }
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Stars

void GM::updateStarCount(int amount) {
    Preferences& pref = AG::Instance().pref;
    pref.StarCount = rf::addSaturated(pref.StarCount, amount);
    if (ui) setLabel(ui->starText, std::to_string(pref.StarCount));
    pref.Save();
}

}  // namespace rowfall
