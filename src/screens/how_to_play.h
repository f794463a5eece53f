#pragma once
// The help window's pages. HowtoPlayFix sizes them to the screen; HowToPlayPager shows one page at
// a time with next and back buttons and a row of dots.
#include <vector>

#include "platform/scene/object.h"

namespace rowfall {

class HowtoPlayFix : public rf::Script<HowtoPlayFix> {
  public:
    /// The object that holds the help pages.
    rf::Ref<rf::SceneObject> images;

    /// The margin left beside a page, in canvas units.
    static constexpr float kMargin = 40.0f;

    /** scene start: every layout element of `images` and its descendants, in hierarchy order,
        except the first, gets the preferred width of the screen less kMargin */
    void onFirstFrame() override;
};

class HowToPlayPager : public rf::Script<HowToPlayPager> {
  public:
    /// The pages in reading order; only the current one is active.
    std::vector<rf::Ref<rf::SceneObject>> pages;
    /// One dot per page; the current one is highlighted.
    std::vector<rf::Ref<rf::SceneObject>> dots;
    /// Hidden on the first page.
    rf::Ref<rf::SceneObject> backButton;
    /// Hidden on the last page, where doneButton shows instead.
    rf::Ref<rf::SceneObject> nextButton;
    rf::Ref<rf::SceneObject> doneButton;

    void Next();
    void Back();
    void ShowPage(int index);
    [[nodiscard]] int currentPage() const { return current_; }

    /** creation: shows the first page */
    void onCreate() override;
    void report(rf::StateReport& r) const override;

  private:
    int current_ = 0;
};

}  // namespace rowfall
