// The ball shop "ChangeBall" in the real frame loop: the stock file at first start and when it is
// damaged, each item's look by state, selecting, buying, the star shortage, a free ball by video,
// and that a drag over the grid scrolls instead of buying.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/ad_screens.h"
#include "common/write_faults.h"
#include "content/my_resources.h"
#include "platform/render/sprites.h"
#include "platform/store/background_writes.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"
#include "shop/ball_stock.h"
#include "shop/change_ball_launcher.h"
#include "shop/change_ball_reference_holder.h"

using namespace rowfall;

namespace {

namespace fs = std::filesystem;
using ads_test::AdScreens;

class Shop : public AdScreens {
  public:
    [[nodiscard]] fs::path stockFile() const { return data.root() / AG::Files::BallStock; }
    [[nodiscard]] std::string stockText() const {
        std::ifstream in(stockFile());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void writeStock(const std::string& text) const { std::ofstream(stockFile()) << text; }
    [[nodiscard]] ChangeBallReferenceHolder& item(const std::string& name) const {
        return *engine.findByName(name)->get<ChangeBallReferenceHolder>();
    }
    [[nodiscard]] bool selected(const std::string& name) const { return !item(name).Text->activeSelf(); }
    [[nodiscard]] std::string itemLabel(const std::string& name) const {
        return item(name).Text->get<rf::UiLabel>()->text;
    }
    [[nodiscard]] ChangeBallLauncher& shop() const { return *ChangeBallLauncher::getInstance(); }
    [[nodiscard]] std::vector<std::string> stock() const { return shop().ballStock.names; }
    [[nodiscard]] std::string freeStarsMessage() const {
        rf::SceneObject* o = engine.findByName(AG::Modals::FreeStars());
        return o->get<FreeStarsHolder>()->Message->text;
    }
    /// Counts the files the store writes from now on.
    std::atomic<int> writes{0};  // counted on the writer thread
    void countWrites() {
        rf::test::setBeforeRename([this](const fs::path&) {
            ++writes;
            return true;
        });
    }
};

TEST(BallShop, FirstStartWritesTheStockWithDefaultWhichIsOwnedAndSelected) {
    Shop s;
    (void)AG::Instance();
    AG::Instance().pref.selectedBall = "Red";  // a selection without a stock file is not trusted
    s.open(AG::Scenes::ChangeBall);
    EXPECT_EQ(s.stockText(), R"({"names":["Default"]})");
    EXPECT_EQ(AG::Instance().pref.selectedBall, "Default");
    EXPECT_TRUE(s.selected("Default"));
    EXPECT_EQ(s.label("StarText"), "0");
    EXPECT_EQ(ChangeBallLauncher::getInstance(), &s.shop());
    s.key(rf::Key::Escape);
    s.settle();
    EXPECT_EQ(s.scene(), AG::Scenes::Launcher);
    EXPECT_EQ(ChangeBallLauncher::getInstance(), nullptr);  // none once the shop has ended
}

TEST(BallShop, EveryItemShowsItsStateWithItsLabelAndIcon) {
    Shop s;
    s.writeStock(R"({"names":["Default","Blue"]})");
    (void)AG::Instance();
    AG::Instance().pref.selectedBall = "Blue";
    s.open(AG::Scenes::ChangeBall);
    struct Case {
        const char* ball;
        const char* label;
        std::optional<rf::SpriteShape> icon;
        rf::Color colour;
        bool selected;
    };
    const Case cases[] = {
        {"Default", "-", std::nullopt, {}, false},  // owned: "-" alone
        {"Blue", "", rf::SpriteShape::Check, ChangeBallReferenceHolder::kMarkGreen, true},
        {"Cyan", "Free", rf::SpriteShape::Video, ChangeBallReferenceHolder::kVideoGrey, false},
        {"Red", "10", rf::SpriteShape::Star, ChangeBallReferenceHolder::kStarGold, false},
        {"Galaxy", "400", rf::SpriteShape::Star, ChangeBallReferenceHolder::kStarGold, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ball);
        ChangeBallReferenceHolder& item = s.item(c.ball);
        EXPECT_EQ(s.selected(c.ball), c.selected);
        if (!c.selected) {
            EXPECT_EQ(s.itemLabel(c.ball), c.label);
        }
        auto* icon = item.Icon->get<rf::UiImage>();
        EXPECT_EQ(icon->enabled(), c.icon.has_value());
        if (c.icon) {
            EXPECT_EQ(icon->sprite, rf::SpriteId(*c.icon));
            EXPECT_EQ(icon->color, c.colour);
        }
    }
    // Owned and not selected: the label centred.
    const auto* text = s.item("Default").Text->get<rf::UiRect>();
    EXPECT_EQ(text->pivot, (rf::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(text->anchoredPosition, (rf::Vec2{0.0f, 0.0f}));
    // Every skin the game draws has its item.
    for (std::string_view name : rf::ballSkinNames()) EXPECT_NE(s.engine.findByName(name), nullptr) << name;
}

TEST(BallShop, ClickingTheSelectedBallKeepsItSelectedAndWritesNothing) {
    Shop s;
    s.open(AG::Scenes::ChangeBall);
    const std::string before = s.stockText();
    s.countWrites();
    s.click("Default");
    s.frames(2);
    EXPECT_TRUE(s.selected("Default"));
    EXPECT_EQ(s.stockText(), before);
    rf::files::finishWrites();  // the preferences are written on the writer thread
    EXPECT_EQ(s.writes, 1);     // the preferences only; the stock is left as it is
}

TEST(BallShop, ExactlyThePriceBuysTheBallAndOneStarLessOffersFreeStars) {
    for (const int stars : {10, 9}) {
        SCOPED_TRACE(stars);
        Shop s;
        s.open(AG::Scenes::ChangeBall);
        AG::Instance().pref.StarCount = stars;
        s.click("Red");
        s.frames(2);
        ASSERT_EQ(s.topWindow(), AG::Modals::BuyConfirm());
        s.click("BuyConfirmBuy");
        s.frames(2);
        if (stars == 10) {
            EXPECT_EQ(AG::Instance().pref.StarCount, 0);
            EXPECT_EQ(AG::Instance().pref.selectedBall, "Red");
            EXPECT_TRUE(s.selected("Red"));
            EXPECT_FALSE(s.selected("Default"));
            EXPECT_EQ(s.itemLabel("Default"), "-");
            EXPECT_EQ(s.stockText(), R"({"names":["Default","Red"]})");
            EXPECT_EQ(s.label("StarText"), "0");
            EXPECT_EQ(s.topWindow(), "");
            // The game draws the ball that was bought.
            MyResources resources;
            EXPECT_EQ(resources.GetSelectedSprite(), *rf::SpriteId::ballSkin("Red"));
        } else {
            EXPECT_EQ(s.topWindow(), AG::Modals::FreeStars());
            EXPECT_EQ(s.freeStarsMessage(), "Not enough stars. Please watch Ad!");
            EXPECT_EQ(AG::Instance().pref.StarCount, 9);
            EXPECT_EQ(AG::Instance().pref.selectedBall, "Default");
            EXPECT_EQ(s.stock(), std::vector<std::string>{"Default"});
            s.click("FreeStarsWatch");  // a free-stars video; none is loaded: the wait window
            s.frames(2);
            EXPECT_EQ(s.topWindow(), AG::Modals::AdLoad());
        }
    }
}

TEST(BallShop, AFreeBallIsUnlockedAndSelectedWhenItsVideoPays) {
    Shop s;
    s.open(AG::Scenes::ChangeBall);
    s.click("Cyan");  // nothing loaded yet: the player waits
    s.frames(2);
    EXPECT_EQ(s.topWindow(), AG::Modals::AdLoad());
    // The ball video arrives while the player waits and is shown at once (only a ball video ends
    // a wait for a ball).
    s.net->finishLoad(s.ads().changeBallRewardedAd.get(), true);
    s.frames(3);
    ASSERT_EQ(s.net->showing().size(), 1u);
    EXPECT_EQ(s.net->showing()[0], s.ads().changeBallRewardedAd.get());
    EXPECT_EQ(s.stock(), std::vector<std::string>{"Default"});  // nothing until the reward
    s.net->finishShow(s.net->showing()[0], rf::ads::Reward{1.0, "Ball"});
    s.frames(3);
    EXPECT_TRUE(s.selected("Cyan"));
    EXPECT_EQ(AG::Instance().pref.selectedBall, "Cyan");
    EXPECT_EQ(s.stockText(), R"({"names":["Default","Cyan"]})");
    EXPECT_EQ(AG::Instance().pref.StarCount, 0);
}

TEST(BallShop, ABallVideoUnlocksTheFreeBallItWasAskedForNeverOneClickedSince) {
    Shop s;
    s.open(AG::Scenes::ChangeBall);
    s.click("Pink");  // free: the wait window
    s.frames(20);
    s.click("AdLoadCancel");
    s.frames(20);
    s.click("Red");  // priced: the purchase window, declined
    s.frames(20);
    ASSERT_EQ(s.topWindow(), AG::Modals::BuyConfirm());
    s.click("BuyConfirmCancel");
    s.frames(20);
    // The cancelled wait still takes the ball video when it comes; it pays for Pink.
    s.net->finishLoad(s.ads().changeBallRewardedAd.get(), true);
    s.frames(3);
    ASSERT_EQ(s.net->showing().size(), 1u);
    s.net->finishShow(s.net->showing()[0], rf::ads::Reward{1.0, "Ball"});
    s.frames(3);
    EXPECT_TRUE(s.selected("Pink"));
    EXPECT_FALSE(s.selected("Red"));
    EXPECT_EQ(AG::Instance().pref.selectedBall, "Pink");
    EXPECT_EQ(s.stockText(), R"({"names":["Default","Pink"]})");

    // A reward with no free ball asked for since unlocks nothing.
    s.click("Red");
    s.frames(20);
    s.click("BuyConfirmCancel");
    s.frames(20);
    s.shop().ChangeBallRewardEarned();
    EXPECT_EQ(s.stock(), (std::vector<std::string>{"Default", "Pink"}));
    EXPECT_EQ(AG::Instance().pref.selectedBall, "Pink");
}

TEST(BallShop, ADamagedOrHostileStockFileNeverBreaksTheShop) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> stock;
        bool setAside;
    };
    const std::string longName(100000, 'x');
    std::string many = R"({"names":["Default")";
    for (int i = 0; i < 5000; ++i) many += R"(,"Red")";
    many += "]}";
    // 256 entries are read; a 257th, even a good name, is not.
    std::string past = R"({"names":["Default")";
    for (std::size_t i = 1; i < BallStock::kMaxNames; ++i) past += R"(,"Red")";
    past += R"(,"Blue"]})";
    const Case cases[] = {
        {"a clean list", R"({"names":["Default","Red"]})", {"Default", "Red"}, false},
        {"not JSON", "{names:", {"Default"}, true},
        {"names not a list", R"({"names":"Red"})", {"Default"}, true},
        {"not an object", R"(["Default","Red"])", {"Default"}, true},
        {"junk entries skipped",
         R"({"names":["Default",5,null,"Nope","Red","Red",")" + longName + R"("]})",
         {"Default", "Red"},
         true},
        {"Default missing", R"({"names":["Blue"]})", {"Default", "Blue"}, true},
        {"thousands of repeats", many, {"Default", "Red"}, true},
        {"a good name past the 256th entry", past, {"Default", "Red"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shop s;
        s.writeStock(c.file);
        s.open(AG::Scenes::ChangeBall);
        EXPECT_EQ(s.stock(), c.stock);
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(s.data.root()))
            if (e.path().filename().string().starts_with("BallStock.bad-")) aside.push_back(e.path());
        ASSERT_EQ(aside.size(), c.setAside ? 1u : 0u);
        if (c.setAside) {
            std::ifstream in(aside[0]);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.file);  // kept as it was
        }
        // What is on disk now is the clean list, with no name twice.
        std::string expected = R"({"names":[)";
        for (std::size_t i = 0; i < c.stock.size(); ++i) expected += (i ? ",\"" : "\"") + c.stock[i] + "\"";
        EXPECT_EQ(s.stockText(), expected + "]}");
        EXPECT_TRUE(s.selected("Default"));
    }
}

TEST(BallShop, ASelectedBallThatIsNotOwnedFallsBackToDefault) {
    Shop s;
    s.writeStock(R"({"names":["Default","Red"]})");
    (void)AG::Instance();
    AG::Instance().pref.selectedBall = "Galaxy";  // a priced ball, never bought
    s.open(AG::Scenes::ChangeBall);
    EXPECT_EQ(AG::Instance().pref.selectedBall, "Default");
    EXPECT_EQ(rf::settings().getString(Preferences::SELECTED_BALL), "Default");
    EXPECT_TRUE(s.selected("Default"));
    EXPECT_FALSE(s.selected("Galaxy"));
    EXPECT_EQ(s.stock(), (std::vector<std::string>{"Default", "Red"}));
    // An owned one stays as it is.
    AG::Instance().pref.selectedBall = "Red";
    s.open(AG::Scenes::ChangeBall);
    EXPECT_EQ(AG::Instance().pref.selectedBall, "Red");
    EXPECT_TRUE(s.selected("Red"));
}

TEST(BallShop, ADragOverTheGridScrollsItAndBuysNothing) {
    Shop s;
    s.open(AG::Scenes::ChangeBall);
    auto* scroll = s.engine.findByName("BallGrid")->get<rf::UiScrollView>();
    ASSERT_GT(scroll->maxOffset(), 0.0f);
    std::string error;
    const auto from = rf::uiSystem().clickPoint("Yellow", error);
    ASSERT_TRUE(from.has_value()) << error;
    s.engine.input().beginFrame();
    s.engine.input().pointerDown(*from);
    s.engine.runFrame(screens_test::kDt);
    for (int i = 1; i <= 10; ++i) {
        s.engine.input().beginFrame();
        s.engine.input().pointerMove({from->x, from->y + 40.0f * float(i)});
        s.engine.runFrame(screens_test::kDt);
    }
    s.engine.input().beginFrame();
    s.engine.input().pointerUp({from->x, from->y + 400.0f});
    s.engine.runFrame(screens_test::kDt);
    s.frames(2);
    EXPECT_GT(scroll->offset, 0.0f);
    EXPECT_EQ(s.topWindow(), "");  // no purchase window for the ball the drag ended on
    s.key(rf::Key::Up);
    s.key(rf::Key::Up);
    s.key(rf::Key::Up);
    EXPECT_EQ(scroll->offset, 0.0f);
}

}  // namespace
