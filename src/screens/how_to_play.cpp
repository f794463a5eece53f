/*
 * Sizes the help pages once at scene start and then switches between them. Sizing gathers layout
 * elements from the object tree and gives them one shared width. Every page change ends in
 * ShowPage, which stores a clamped index and redraws pages, dots and buttons from it, so these
 * stay in step.
 */
#include "screens/how_to_play.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "content/palette.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace rowfall {

// ---------------------------------------------------------------------------------------------
// HowtoPlayFix

void HowtoPlayFix::onFirstFrame() {
    rf::SceneObject* root = images.get();
    if (!root) {
        rf::log::error("HowtoPlayFix: images is null!");
        return;
    }
    std::vector<rf::UiLayoutElement*> elements;
    // The lambda is held in a std::function so it can call itself. A parent's elements go in
    // before its children's, which decides which element ends up at index 0.
    const std::function<void(const rf::SceneObject&)> collect = [&](const rf::SceneObject& o) {
        for (auto* e : o.getAll<rf::UiLayoutElement>()) elements.push_back(e);
        for (const rf::SceneObject* child : o.children()) collect(*child);
    };
    collect(*root);

    // The screen's width in the UI's own pixels: the canvas's reference units, which are screen
    // pixels on a reference-width screen and keep the pages in proportion on any other.
    const rf::UiCanvas* canvas = nullptr;
    // The search begins at root itself and stops at the nearest canvas above it.
    for (const rf::SceneObject* o = root; o && !canvas; o = o->parent()) canvas = o->get<rf::UiCanvas>();
    const float screenWidth = canvas ? canvas->size().x : rf::UiCanvas::sizeFor(engine().input().screenSize()).x;
    // A 1000-unit canvas gives 960; a canvas narrower than the margin gives 0, not a negative
    // width.
    const float width = std::max(0.0f, screenWidth - kMargin);
    for (std::size_t i = 1; i < elements.size(); ++i) elements[i]->preferredWidth = width;
    // The size is unsigned, so an empty list is handled apart; 0 - 1 would wrap to a huge count.
    rf::log::debug("HowtoPlayFix: {} pages {} wide", elements.empty() ? 0 : elements.size() - 1, width);
}

// ---------------------------------------------------------------------------------------------
// HowToPlayPager

void HowToPlayPager::onCreate() { ShowPage(0); }

void HowToPlayPager::Next() { ShowPage(current_ + 1); }

void HowToPlayPager::Back() { ShowPage(current_ - 1); }

void HowToPlayPager::ShowPage(int index) {
    const int count = static_cast<int>(pages.size());
    if (count == 0) return;
    // With 4 pages, Next on page 3 asks for 4 and stays on 3, and Back on page 0 asks for -1 and
    // stays on 0. The empty case has to return first, because std::clamp needs its low bound not
    // above its high one.
    current_ = std::clamp(index, 0, count - 1);
    for (int i = 0; i < count; ++i)
        if (rf::SceneObject* p = pages[std::size_t(i)].get()) p->setActive(i == current_);
    for (int i = 0; i < static_cast<int>(dots.size()); ++i) {
        rf::SceneObject* d = dots[std::size_t(i)].get();
        if (!d) continue;
        if (auto* image = d->get<rf::UiImage>())
            image->color = i == current_ ? ui_palette::kYellow : ui_palette::kTrack;
        d->setLocalScale(i == current_ ? rf::Vec3{1.35f, 1.35f, 1.0f} : rf::Vec3{1.0f, 1.0f, 1.0f});
    }
    // A single page is both first and last: back and next are hidden and done shows.
    const bool last = current_ == count - 1;
    if (rf::SceneObject* b = backButton.get()) b->setActive(current_ > 0);
    if (rf::SceneObject* n = nextButton.get()) n->setActive(!last);
    if (rf::SceneObject* d = doneButton.get()) d->setActive(last);
}

void HowToPlayPager::report(rf::StateReport& r) const {
    r.object["page"] = current_;
    r.object["pages"] = pages.size();
}

}  // namespace rowfall
