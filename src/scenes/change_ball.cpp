// "ChangeBall": the ball shop. Read top to bottom like a scene file:
//   1. camera and the shop canvas
//   2. the balls: every skin the game draws, in a scrolling grid of three columns, each with its
//      picture, its price ("Free" by video, or stars) and the selection mark
//   3. the top bar on a canvas of its own above the grid, so balls scroll under it: back, title,
//      the star count (the launcher's StarText)
//   4. the launcher, then the windows, then the keys (Escape goes home)
//
// Prices and free flags are scene data: "Default" is everyone's; four balls are free for a video;
// the rest cost from 10 to 400 stars, rising down the list.
#include <functional>
#include <string>
#include <vector>

#include "content/palette.h"
#include "foundation/ag.h"
#include "platform/render/render.h"
#include "platform/render/sprites.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "presentation/price_tag.h"
#include "scenes/scene_pieces.h"
#include "scenes/scenes.h"
#include "screens/modal_holders.h"
#include "screens/modal_windows.h"
#include "screens/screen_keys.h"
#include "shop/change_ball_launcher.h"
#include "shop/change_ball_reference_holder.h"

namespace rowfall {

namespace {

namespace pal = ui_palette;
using rf::UiRect;
using rf::Vec2;

struct BallOffer {
    const char* name;
    int cost;  // stars; 0 with free or for "Default"
    bool free;
};

// One entry per ball skin, in the order the skins are drawn.
const std::vector<BallOffer> kOffers = {
    {"Default", 0, false}, {"Red", 10, false},     {"Orange", 15, false},  {"Yellow", 20, false},
    {"Green", 25, false},  {"Cyan", 0, true},      {"Blue", 30, false},    {"Purple", 40, false},
    {"Pink", 0, true},     {"Striped", 50, false}, {"Ringed", 60, false},  {"Dotted", 0, true},
    {"Star", 80, false},   {"Eye", 100, false},    {"Planet", 120, false}, {"Moon", 150, false},
    {"Melon", 0, true},    {"Halves", 180, false}, {"Heart", 200, false},  {"Smile", 240, false},
    {"Beach", 300, false}, {"Galaxy", 400, false},
};

constexpr int kColumns = 3;
constexpr Vec2 kCell{320.0f, 400.0f};
constexpr float kGap = 30.0f;
constexpr float kTopBar = 330.0f;

rf::SceneObject& make(rf::SceneObject& parent, const std::string& name, const UiRect& r) {
    return rf::createUiObject(parent, name, r);
}

ChangeBallLauncher* shopOf(rf::Engine& e) { return e.findFirst<ChangeBallLauncher>(); }

// ---------------------------------------------------------------------------------------------
// 2. The balls

void buildItem(rf::SceneObject& content, const BallOffer& offer, int index, rf::UiScrollView& scroll) {
    const int column = index % kColumns;
    const int row = index / kColumns;
    const float rowWidth = kColumns * kCell.x + (kColumns - 1) * kGap;
    const Vec2 at{-rowWidth * 0.5f + kCell.x * 0.5f + float(column) * (kCell.x + kGap),
                  -(kGap + kCell.y * 0.5f + float(row) * (kCell.y + kGap))};
    // The item's object carries the ball's name; its card is the button, so the clicked button's
    // parent is the item.
    rf::SceneObject& item = make(content, offer.name, UiRect::anchored({0.5f, 1.0f}, at, kCell));
    auto& holder = item.addWith<ChangeBallReferenceHolder>([&](ChangeBallReferenceHolder& h) {
        h.isFree = offer.free;
        h.Cost = offer.cost;
    });

    rf::SceneObject& card = make(item, "Card", UiRect::stretch());
    card.add<rf::UiImage>(pal::kPanel, 40.0f).shadow = rf::UiShadow{{0, -8}, rf::Color{0, 0, 0, 0.3f}, 10};
    rf::SceneObject& background = make(card, "Background", UiRect::stretch(rf::UiMargins::all(6.0f)));
    auto& backgroundImage = background.add<rf::UiImage>(rf::Color{0, 0, 0, 0}, 34.0f);
    backgroundImage.raycastTarget = false;

    rf::SceneObject& picture = make(card, "BallImage", UiRect::anchored({0.5f, 1.0f}, {0, -140}, {170, 170}));
    auto& ballImage = picture.add<rf::UiImage>(rf::SpriteId::ballSkin(offer.name).value_or(rf::SpriteShape::Ball),
                                               rf::Color{1, 1, 1});
    ballImage.shadow = rf::UiShadow{{0, -8}, rf::Color{0, 0, 0, 0.35f}, 8};
    ballImage.raycastTarget = false;
    auto& nameLabel = make(card, "Name", UiRect::anchored({0.5f, 1.0f}, {0, -262}, {290, 50}))
                          .add<rf::UiLabel>(offer.name, 34.0f, pal::kTextMuted);

    rf::SceneObject& price = make(card, "Price", UiRect::anchored({0.5f, 0.0f}, {0, 62}, {260, 72}));
    rf::SceneObject& icon = make(price, "Icon", UiRect::anchored({0.5f, 0.5f}, {-10, 0}, {58, 58}, {1.0f, 0.5f}));
    icon.add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::Star), ChangeBallReferenceHolder::kStarGold).raycastTarget =
        false;
    rf::SceneObject& text = make(price, "Text", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {150, 72}, {0.0f, 0.5f}));
    auto& label = text.add<rf::UiLabel>("", 50.0f, pal::kText, true);
    label.alignment = {rf::HAlign::Left, rf::VAlign::Middle};

    // Above the stars a price dims and a lock shows; a click still offers the purchase (and then
    // the free stars).
    rf::SceneObject& lock = make(card, "Lock", UiRect::anchored({1.0f, 1.0f}, {-46, -46}, {64, 64}));
    lock.add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::Circle), pal::kTrack).raycastTarget = false;
    make(lock, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {36, 36}))
        .add<rf::UiImage>(rf::SpriteId(rf::SpriteShape::Lock), pal::kTextMuted)
        .raycastTarget = false;
    lock.setActive(false);
    item.addWith<PriceTag>([&](PriceTag& t) {
        t.balance = [] { return AG::Instance().pref.StarCount; };
        t.cost = offer.cost;
        t.forSale = !offer.free && offer.cost > 0;
        t.price = &label;
        t.shortBadge = &lock;
    });

    holder.Icon = &icon;
    holder.Text = &text;
    holder.Background = &backgroundImage;
    holder.BallImage = &ballImage;
    holder.Name = &nameLabel;
    holder.nameInk = pal::kTextMuted;
    holder.selectedNameInk = pal::kText;

    // A drag that scrolled the grid is not a click on the ball it ended on.
    card.add<rf::UiButton>().onClick = [h = rf::Ref<ChangeBallReferenceHolder>(&holder),
                                        s = rf::Ref<rf::UiScrollView>(&scroll)] {
        if (s && s->movedThisGesture()) return;
        if (ChangeBallReferenceHolder* item = h.get()) item->ItemSelected();
    };
}

void buildGrid(rf::SceneObject& canvas) {
    rf::SceneObject& viewport = make(canvas, "BallGrid", UiRect::stretch({0, 0, kTopBar, 0}));
    auto& scroll = viewport.add<rf::UiScrollView>();
    const int rows = (int(kOffers.size()) + kColumns - 1) / kColumns;
    const float height = kGap + float(rows) * (kCell.y + kGap) + 60.0f;
    UiRect contentRect = UiRect::horizontalBand(1.0f, 0.0f, height);
    contentRect.pivot = {0.5f, 1.0f};
    rf::SceneObject& content = make(viewport, "BallGridContent", contentRect);
    scroll.content = content.get<UiRect>();
    for (std::size_t i = 0; i < kOffers.size(); ++i) buildItem(content, kOffers[i], int(i), scroll);
}

// ---------------------------------------------------------------------------------------------
// 3. Top bar

rf::UiLabel& buildTopBar(rf::Engine& e) {
    rf::SceneObject& top = e.create("TopCanvas");
    top.add<rf::UiCanvas>().sortingOrder = 1;
    rf::SceneObject& bar = make(top, "TopBar", UiRect::horizontalBand(1.0f, -kTopBar * 0.5f, kTopBar));
    bar.add<rf::UiImage>(pal::kBackground);  // opaque: balls scroll away under it

    roundIconButton(bar, "BackButton", UiRect::anchored({0, 0.5f}, {95, 30}, {110, 110}), rf::SpriteShape::ArrowLeft,
                    pal::kText, 58.0f)
        .onClick = [&e] {
        if (ChangeBallLauncher* shop = shopOf(e)) shop->OpenLauncherScene();
    };

    make(bar, "Title", UiRect::anchored({0.5f, 0.5f}, {0, 30}, {460, 120}))
        .add<rf::UiLabel>("BALLS", 92.0f, pal::kText, true)
        .shadow = rf::UiShadow{{0, -6}, pal::kBlue.withAlpha(0.6f), 0};
    make(bar, "Hint", UiRect::anchored({0.5f, 0.0f}, {0, 40}, {900, 50}))
        .add<rf::UiLabel>("Pick a ball: the game plays with it.", 36.0f, pal::kTextMuted);

    return starPill(bar, UiRect::anchored({1, 0.5f}, {-170, 30}, {280, 110}), 64.0f, {110, 24, 0, 0});
}

}  // namespace

void buildChangeBall(rf::Engine& e) {
    // 1. Camera and the shop canvas
    e.create("Main Camera").add<rf::Camera>().background = pal::kBackground;
    rf::SceneObject& canvas = e.create("Canvas");
    canvas.add<rf::UiCanvas>();

    // 4 (first): the launcher reads the stock at its creation, before the items show their state.
    rf::SceneObject& launcherObject = e.create("ChangeBallLauncher");
    rf::UiLabel& starText = buildTopBar(e);
    launcherObject.addWith<ChangeBallLauncher>([&](ChangeBallLauncher& l) {
        l.StarText = &starText;
        l.selectedBallSprite = rf::SpriteShape::Check;
        l.selectedBallBackgroundColor = pal::kViolet.withAlpha(0.45f);
        l.videoSprite = rf::SpriteShape::Video;
        l.starSprite = rf::SpriteShape::Star;
    });

    // 2. The balls
    buildGrid(canvas);

    rf::SceneObject& modals = buildModalCanvas(e);
    buildChangeBallSceneModals(modals);
    // The purchase window shows a ball in its own colours (the opener leaves the tint alone), and
    // asks about a ball rather than a booster.
    if (rf::SceneObject* buy = e.findByName(AG::Modals::BuyConfirm())) {
        if (auto* holder = buy->get<BuyConfirmHolder>(); holder && holder->image)
            holder->image->color = rf::Color{1.0f, 1.0f, 1.0f, 1.0f};
        if (rf::SceneObject* question = buy->findChild("Question"))
            if (auto* label = question->get<rf::UiLabel>()) label->text = "Play with this ball for";
    }

    // Escape (the back key) goes home, as the back button does.
    modals.addWith<ScreenKeys>([&e](ScreenKeys& k) {
        k.back = [&e] {
            if (ChangeBallLauncher* shop = shopOf(e)) shop->OpenLauncherScene();
        };
    });
}

}  // namespace rowfall
