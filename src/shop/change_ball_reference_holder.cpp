/*
 * Paints one shop item from its name: the stock decides whether it is owned, isFree picks video or
 * stars, and the stored preference decides whether it is selected. init paints the unselected
 * look, BallSelected lays the mark over it, and reset takes the mark off and calls init again, so
 * a change of ownership shows at the next reset. The price tag's forSale flag is kept in step with
 * the look. A click runs the other way, from the item to the shop of the current scene.
 */
#include "shop/change_ball_reference_holder.h"

#include <nlohmann/json.hpp>
#include <string>

#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"
#include "presentation/price_tag.h"
#include "shop/change_ball_launcher.h"

namespace rowfall {

namespace {

// Anchors the rect to its parent's centre, so position counts from there and pivot says which
// point of the rect lands on it. A null object or one without a UiRect is left alone.
void place(rf::SceneObject* o, rf::Vec2 position, rf::Vec2 pivot) {
    rf::UiRect* r = o ? o->get<rf::UiRect>() : nullptr;
    if (!r) return;
    r->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r->anchoredPosition = position;
    r->pivot = pivot;
}

rf::UiImage* imageOf(const rf::Ref<rf::SceneObject>& o) { return o ? o->get<rf::UiImage>() : nullptr; }
rf::UiLabel* labelOf(const rf::Ref<rf::SceneObject>& o) { return o ? o->get<rf::UiLabel>() : nullptr; }

}  // namespace

void ChangeBallReferenceHolder::init() {
    ChangeBallLauncher* shop = ChangeBallLauncher::getInstance();
    const std::string& name = object().name();
    rf::UiLabel* label = labelOf(Text);
    rf::UiImage* icon = imageOf(Icon);
    // Without a shop no ball counts as owned: the item falls back to its free or priced look and
    // keeps the icon sprite it had.
    const bool owned = shop && shop->CheckInStock(name);
    // Only a priced ball not owned yet has a price that the stars may not reach.
    if (auto* tag = object().get<PriceTag>()) tag->forSale = !owned && !isFree;
    if (owned) {
        if (label) {
            label->text = "-";
            label->alignment = {rf::HAlign::Centre, rf::VAlign::Middle};
        }
        // The icon stays off until BallSelected turns it on again; no other branch here enables
        // it.
        if (icon) icon->setEnabled(false);
        place(Text.get(), {0.0f, 0.0f}, {0.5f, 0.5f});
    } else if (isFree) {
        if (icon) {
            if (shop) icon->sprite = shop->videoSprite;
            icon->color = kVideoGrey;
        }
        if (label) label->text = "Free";
    } else {
        if (icon) {
            if (shop) icon->sprite = shop->starSprite;
            icon->color = kStarGold;
        }
        if (label) label->text = std::to_string(Cost);
    }
}

void ChangeBallReferenceHolder::reset() {
    if (rf::SceneObject* t = Text.get()) t->setActive(true);
    if (rf::UiImage* b = Background.get()) b->color = rf::Color{0.0f, 0.0f, 0.0f, 0.0f};
    if (rf::UiLabel* n = Name.get()) n->color = nameInk;
    init();
    // init does not move the icon, which BallSelected may have centred. With the pivot on its
    // right edge, the icon ends 10 units left of the centre.
    place(Icon.get(), {-10.0f, 0.0f}, {1.0f, 0.5f});
}

void ChangeBallReferenceHolder::BallSelected(rf::Color selectedBallBackgroundColor, rf::SpriteId selectedBallSprite) {
    // A selected ball is owned: it has no price any more.
    if (auto* tag = object().get<PriceTag>()) tag->forSale = false;
    // The inactive label is also what report reads as "selected", so reset has to activate it
    // again.
    if (rf::SceneObject* t = Text.get()) t->setActive(false);
    if (rf::UiImage* b = Background.get()) b->color = selectedBallBackgroundColor;
    if (rf::UiLabel* n = Name.get()) n->color = selectedNameInk;
    if (rf::UiImage* icon = imageOf(Icon)) {
        // init has switched the icon off for an owned ball, and the mark is drawn with that same
        // icon.
        icon->setEnabled(true);
        icon->sprite = selectedBallSprite;
        icon->color = kMarkGreen;
    }
    place(Icon.get(), {0.0f, 0.0f}, {0.5f, 0.5f});
}

void ChangeBallReferenceHolder::ItemSelected() {
    if (ChangeBallLauncher* shop = ChangeBallLauncher::getInstance()) {
        shop->ClickedBall();
    } else {
        rf::log::error("ChangeBallReferenceHolder.ItemSelected: no shop");
    }
}

void ChangeBallReferenceHolder::onFirstFrame() {
    // Must come before BallSelected: run after it, init would hide the mark of the owned ball
    // again.
    init();
    ChangeBallLauncher* shop = ChangeBallLauncher::getInstance();
    if (shop && object().name() == AG::Instance().pref.selectedBall)
        BallSelected(shop->selectedBallBackgroundColor, shop->selectedBallSprite);
}

void ChangeBallReferenceHolder::report(rf::StateReport& r) const {
    const rf::UiImage* icon = imageOf(Icon);
    const rf::UiLabel* label = labelOf(Text);
    r.object["isFree"] = isFree;
    r.object["cost"] = Cost;
    // A null Text gives a null label, so the test stops before Text is dereferenced.
    r.object["label"] = label && Text->activeSelf() ? label->text : std::string();
    r.object["icon"] = icon && icon->enabled() && icon->sprite ? std::string(icon->sprite->name()) : std::string();
    r.object["selected"] = Text && !Text->activeSelf();
}

}  // namespace rowfall
