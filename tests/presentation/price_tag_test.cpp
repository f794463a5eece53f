// Prices the stars do not reach look it, in the game's real scenes: a booster dims its price and
// wears a plus; a shop ball dims its price and wears a lock, and its purchase window's Buy loses
// its green. Each follows the balance as it changes, and a click still does what it did.
#include "presentation/price_tag.h"

#include <gtest/gtest.h>

#include <string>

#include "common/screens_scene.h"
#include "screens/modal_holders.h"

using namespace rowfall;

namespace {

using screens_test::Screens;

struct Look {
    float priceAlpha;
    bool badge;
};

Look lookOf(const Screens& s, const std::string& name) {
    const PriceTag& tag = *s.engine.findByName(name)->get<PriceTag>();
    return {tag.price->color.a, tag.shortBadge->activeSelf()};
}

TEST(PriceTag, ABoosterShowsWhenTheStarsDoNotPayForIt) {
    struct Case {
        int stars;
        bool cleanLastRow;  // 10 stars
        bool halfBricks;    // 20 stars
    };
    const Case cases[] = {{0, false, false}, {9, false, false}, {10, true, false}, {19, true, false}, {20, true, true}};
    Screens s;
    s.open(AG::Scenes::Start);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        s.gm()->updateStarCount(c.stars - AG::Instance().pref.StarCount);
        s.frames(1);
        for (auto [name, affordable] : {std::pair{"LastRowKiller", c.cleanLastRow}, {"HalfReducer", c.halfBricks}}) {
            SCOPED_TRACE(name);
            const Look look = lookOf(s, name);
            EXPECT_EQ(look.priceAlpha, affordable ? 1.0f : 0.4f);
            EXPECT_EQ(look.badge, !affordable);
        }
    }
    // Still a button: with too few stars the press offers free stars, as before.
    s.gm()->updateStarCount(-AG::Instance().pref.StarCount);
    s.click("HalfReducer");
    s.frames(20);
    EXPECT_EQ(s.topWindow(), AG::Modals::FreeStars());
}

TEST(PriceTag, AShopBallAboveTheStarsIsLockedAndItsPurchaseHasNoGreenBuy) {
    for (const int stars : {9, 10}) {
        SCOPED_TRACE(stars);
        const bool affordable = stars >= 10;
        Screens s;
        s.open(AG::Scenes::ChangeBall);
        AG::Instance().pref.StarCount = stars;
        s.frames(1);
        const Look red = lookOf(s, "Red");  // 10 stars
        EXPECT_EQ(red.priceAlpha, affordable ? 1.0f : 0.4f);
        EXPECT_EQ(red.badge, !affordable);
        // Owned, free and far-off balls: only a price out of reach is locked.
        EXPECT_FALSE(lookOf(s, "Default").badge);
        EXPECT_FALSE(lookOf(s, "Cyan").badge);
        EXPECT_TRUE(lookOf(s, "Orange").badge);

        s.click("Red");
        s.frames(20);
        ASSERT_EQ(s.topWindow(), AG::Modals::BuyConfirm());
        const BuyConfirmHolder& buy = *s.engine.findByName(AG::Modals::BuyConfirm())->get<BuyConfirmHolder>();
        EXPECT_EQ(buy.affordable(), affordable);
        EXPECT_EQ(buy.buyButton->color, affordable ? buy.affordableFill : buy.shortFill);
        EXPECT_NE(buy.affordableFill, buy.shortFill);
        s.click("BuyConfirmBuy");
        s.frames(20);
        EXPECT_EQ(s.topWindow(), affordable ? std::string() : std::string(AG::Modals::FreeStars()));
        if (affordable) {
            // Bought with every star: owned now, so no price and no lock, though 0 stars are left.
            EXPECT_EQ(AG::Instance().pref.StarCount, 0);
            EXPECT_FALSE(lookOf(s, "Red").badge);
            EXPECT_EQ(lookOf(s, "Red").priceAlpha, 1.0f);
        }
    }
}

}  // namespace
