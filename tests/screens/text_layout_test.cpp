// The text of every screen and every window, drawn at the window sizes players use (a phone's
// 540x960, the handheld 1280x800 and 1280x720) in both text sizes: every label shows inside the
// panel it sits on and inside the window, no two labels cover each other, large text is larger
// than normal text, and at 1280x800 no text is smaller than 12 pixels in the normal size.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/every_screen.h"
#include "common/screens_scene.h"
#include "foundation/engine_extensions.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"
#include "platform/render/text.h"

namespace rowfall::screens_test {
namespace {

struct WindowSize {
    int w;
    int h;
};
constexpr WindowSize kSizes[] = {{540, 960}, {1280, 800}, {1280, 720}};
/// The handheld's size: no text smaller than this many pixels (the type size) in normal text.
constexpr float kSmallestTextPx = 12.0f;

/// A label as drawn: where, how big, and the panel it sits on.
struct ShownLabel {
    std::string path;  // the object's names from the canvas down, to tell labels of one name apart
    rf::UiBox box;     // output pixels, y down
    float sizePx = 0.0f;
    rf::UiBox panel;  // the nearest plain panel above it, or the window
    std::string panelPath;
};

std::string pathOf(const rf::SceneObject& o) {
    std::string out = o.name();
    for (const rf::SceneObject* p = o.parent(); p; p = p->parent()) out = p->name() + "/" + out;
    return out;
}

/// A screen rect (y up) as output pixels (y down).
rf::UiBox toPixels(const rf::UiBox& screen, float height) {
    return {{screen.min.x, height - screen.max.y}, {screen.max.x, height - screen.min.y}};
}

bool inside(const rf::UiBox& inner, const rf::UiBox& outer, float slack = 1.0f) {
    return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
           inner.max.x <= outer.max.x + slack && inner.max.y <= outer.max.y + slack;
}

/// How far two boxes cover each other, in pixels along the lesser of the two directions.
float overlap(const rf::UiBox& a, const rf::UiBox& b) {
    const float x = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
    const float y = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
    return std::min(x, y);
}

/// The panel a label sits on: the nearest object above it with a plain (unpictured) image that
/// shows and holds the middle of the label's own rect (a caption under a round button sits on the
/// card, not on the button); else the whole output.
const rf::SceneObject* panelOf(const rf::SceneObject& label) {
    const rf::Vec2 middle = label.get<rf::UiRect>()->screenRect().centre();
    for (const rf::SceneObject* p = label.parent(); p; p = p->parent()) {
        const auto* img = p->get<rf::UiImage>();
        const auto* rect = p->get<rf::UiRect>();
        if (img && img->enabled() && !img->sprite && img->color.a > 0.0f && rect && rect->screenRect().contains(middle))
            return p;
    }
    return nullptr;
}

/// Large text makes a label 10% larger or more, unless it already shows as large text: at 1.2
/// times body text (44 canvas units) or more, as a button's caption or a title that fills its
/// width does.
bool grew(float normalPx, float largePx, float canvasScale) {
    return largePx >= std::min(normalPx * 1.1f, 44.0f * 1.2f * canvasScale);
}

class TextLayout : public ::testing::Test {
  protected:
    std::unique_ptr<Drawn> bringUp(const Case& c, WindowSize size, bool large) {
        auto s = std::make_unique<Drawn>();
        s->engine.addSystem<rf::RenderSystem>();
        s->text = std::make_unique<rf::TextSystem>();  // in the engine's run, which binds its own
        EXPECT_TRUE(s->text->available()) << "no font: nothing would be measured";
        s->engine.input().setScreenSize({float(size.w), float(size.h)});
        AG::Instance().pref.StarCount = 100;
        AG::Instance().settings.largeText = large;  // the scene's launcher puts it to work
        s->open(c.scene);
        s->frames(5);
        if (c.open) c.open(*s);
        s->frames(240);  // typed and sliding texts are done
        return s;
    }

    /// Draws a frame and collects what the top window (or the screen, with none open) shows.
    static std::vector<ShownLabel> draw(Screens& s, WindowSize size, std::vector<rf::DrawnText>* texts = nullptr) {
        auto target = rf::SurfaceTarget::create(size.w, size.h);
        EXPECT_NE(target, nullptr);
        if (!target) return {};
        rf::Painter painter(target->renderer());
        painter.logTexts(texts);
        s.engine.system<rf::RenderSystem>()->draw(painter);
        painter.logTexts(nullptr);

        const rf::ModalWindow* top = rf::uiSystem().topWindow();
        const rf::UiBox whole{{0.0f, 0.0f}, {float(size.w), float(size.h)}};
        std::vector<ShownLabel> out;
        for (rf::UiLabel* l : s.engine.findAll<rf::UiLabel>()) {
            const rf::SceneObject& o = l->object();
            if (!o.activeInHierarchy() || !l->enabled() || !l->shown()) continue;
            if (top && !rowfall::isWithin(&o, top->object())) continue;  // behind the window's backdrop
            ShownLabel shown{pathOf(o), l->shown()->box, l->shown()->sizePx, whole, "the window"};
            if (const rf::SceneObject* p = panelOf(o)) {
                shown.panel = toPixels(p->get<rf::UiRect>()->screenRect(), float(size.h));
                shown.panelPath = pathOf(*p);
            }
            out.push_back(shown);
        }
        return out;
    }
};

// One walk for both checks: bringing every place up at every size is what costs.
TEST_F(TextLayout, EveryLabelStaysInItsPanelClearOfTheOthersAndNoTextIsTooSmall) {
    std::ostringstream faults;
    std::ostringstream small;
    float smallest = 1e9f;
    for (const Case& c : everyPlace()) {
        const std::string what = c.what;
        for (const WindowSize size : kSizes) {
            const float canvasScale = rf::UiCanvas::scaleFor({float(size.w), float(size.h)});
            std::map<std::string, float> normal;
            for (const bool large : {false, true}) {
                const std::string where =
                    what + " " + std::to_string(size.w) + "x" + std::to_string(size.h) + (large ? " large" : " normal");
                auto s = bringUp(c, size, large);
                // Every text drawn, the world's (brick numbers) too, for the handheld's smallest.
                const bool handheld = size.w == 1280 && size.h == 800 && !large;
                std::vector<rf::DrawnText> texts;
                const std::vector<ShownLabel> labels = draw(*s, size, &texts);
                for (const rf::DrawnText& t : texts) {
                    if (!handheld) break;
                    smallest = std::min(smallest, t.sizePx);
                    if (t.sizePx < kSmallestTextPx)
                        small << where << ": \"" << t.text << "\" shows at " << t.sizePx << " px\n";
                }
                // A text of the world (the ball count, a brick's number) is not a label: it may not
                // cover one either. Behind an open window's backdrop texts may lie under its labels.
                if (rf::uiSystem().topWindow() == nullptr) {
                    for (const rf::DrawnText& t : texts) {
                        const rf::UiBox box{t.topLeft, t.topLeft + t.size};
                        const auto ownLabel = [&](const ShownLabel& l) { return inside(box, l.box); };
                        if (std::any_of(labels.begin(), labels.end(), ownLabel)) continue;
                        for (const ShownLabel& l : labels)
                            if (overlap(box, l.box) > 1.0f)
                                faults << where << ": the text \"" << t.text << "\" covers " << l.path << "\n";
                    }
                }
                if (labels.empty()) faults << where << ": no label shows\n";
                for (std::size_t i = 0; i < labels.size(); ++i) {
                    const ShownLabel& l = labels[i];
                    if (!inside(l.box, l.panel)) faults << where << ": " << l.path << " leaves " << l.panelPath << "\n";
                    for (std::size_t j = i + 1; j < labels.size(); ++j)
                        if (overlap(l.box, labels[j].box) > 1.0f)
                            faults << where << ": " << l.path << " covers " << labels[j].path << "\n";
                    if (!large) {
                        normal[l.path] = l.sizePx;
                    } else if (auto it = normal.find(l.path);
                               it != normal.end() && !grew(it->second, l.sizePx, canvasScale)) {
                        faults << where << ": " << l.path << " does not grow (" << it->second << " -> " << l.sizePx
                               << " px)\n";
                    }
                }
                s.reset();
            }
        }
    }
    EXPECT_EQ(faults.str(), "");
    EXPECT_EQ(small.str(), "");
    EXPECT_LT(smallest, 1e9f) << "no text was drawn at 1280x800";
    RecordProperty("SmallestTextPxAt1280x800", std::to_string(smallest));
}

}  // namespace
}  // namespace rowfall::screens_test
