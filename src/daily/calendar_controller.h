#pragma once
// CalendarController: the month calendar of the daily-challenge screen. Each of the 42 day cells
// shows its day number and, by colour and picture, whether the day lies ahead, is open, failed or
// succeeded. Today is selected whenever its month is shown; the play button ("PlayButton") is
// usable only while a day up to today is selected, and its label says "PLAY", "TRY AGAIN" or
// "REPLAY". CalendarDateItem, on each cell, forwards the cell's click.
//
// Scene contract: `Matrix` holds 6 week rows of 7 cells; each cell has a UiLabel (the number) and
// a UiImage (the picture) among its children and a UiButton bound to its CalendarDateItem. The
// history is read once, when the screen starts.
//
// Beyond that: with no day selected the play button reads "PICK A DAY"; clicking the selected day
// again after a click on a day ahead makes it playable again; the play button takes
// `PlayDisabledColor` while it cannot be used; `_yearText`, when set, shows the displayed year.
// A cell may also hold a UiImage named "...Mark" (after the picture): the mark of its state, so a
// day reads won, failed or ahead by a sign and not by its colour alone (an open day has none).
#include <optional>
#include <vector>

#include "daily/daily_challenge_observer.h"
#include "foundation/run_instance.h"
#include "platform/core/date.h"
#include "platform/render/sprites.h"
#include "platform/scene/object.h"
namespace rf {
class UiLabel;
class UiImage;
class UiButton;
}  // namespace rf

namespace rowfall {

class CalendarController : public rf::Script<CalendarController> {
  public:
    rf::Ref<rf::UiLabel> _monthNumText;
    rf::Ref<rf::UiLabel> _yearText;
    rf::Ref<rf::SceneObject> prevMonth;
    rf::Ref<rf::SceneObject> nextMonth;
    rf::Ref<rf::SceneObject> Matrix;
    std::vector<rf::Ref<rf::SceneObject>> _dateItems;
    static constexpr int _totalCellCount = 42;
    rf::Date _dateTime;
    rf::Date today;
    /// The running calendar, for the day cells; empty once its scene is gone.
    static rf::Ref<CalendarController>& _calendarInstance() { return runInstance<CalendarController>(); }

    rf::Color ClickedDateColor;
    rf::Color ChallengeNotAvailableColor;
    rf::Color ChallengeNotAcceptedColor;
    rf::Color ChallengeWithFailureColor;
    rf::Color ChallengeWithSuccessColor;
    /// The play button's picture and label colours while it can be used, and while it cannot.
    rf::Color PlayColor;
    rf::Color PlayDisabledColor;
    rf::Color PlayLabelColor;
    rf::Color PlayDisabledLabelColor;
    /// The play label while no day is selected.
    static constexpr const char* kNothingSelectedLabel = "PICK A DAY";

    rf::Ref<rf::SceneObject> PreviousClickedGO;
    rf::Date selectedDate;
    rf::Date previousDate;
    rf::Ref<rf::UiButton> PlayButton;
    std::optional<DailyChallengeObserver> observer;

    rf::SpriteId DefaultSprite;
    rf::SpriteId SuccessSprite;
    rf::SpriteId FailSprite;

    /// The sign a cell's mark shows for a state; a state without one hides the mark.
    struct DayMark {
        rf::SpriteId sprite;
        rf::Color color;
    };
    std::optional<DayMark> SuccessMark;
    std::optional<DayMark> FailMark;
    std::optional<DayMark> AheadMark;

    /// The mark beside a cell's picture, or null when the cell has none.
    [[nodiscard]] static rf::UiImage* markBeside(const rf::UiImage* picture);
    /// Shows `mark` on the cell of `picture` (hides it for none).
    static void showMark(const rf::UiImage* picture, const std::optional<DayMark>& mark);

    /** scene start: the history, the cells of Matrix, today, the play button, then this month */
    void onFirstFrame() override;

    void CreateCalendar();
    void MonthPrev();
    void MonthNext();
    void YearPrev();
    void YearNext();
    /// Selects the day of the clicked cell (a future day only disables play).
    void OnDateItemClick(rf::SceneObject* clickedGO);
    /// Succeeded or failed look by the history; other days are left as they are.
    void UpdateFromHistory(rf::UiImage* image, const rf::Date& day);
    /// Restores a cell's look by the history: succeeded, failed, or the plain open look.
    void UpdateItem(rf::UiImage* image, const rf::Date& day);
    [[nodiscard]] rf::Date getSelectedDate() const { return selectedDate; }

    void report(rf::StateReport& r) const override;

  private:
    [[nodiscard]] static rf::UiLabel* labelOf(rf::SceneObject& cell);
    [[nodiscard]] static rf::UiImage* imageOf(rf::SceneObject& cell);
    /// Colours a cell's picture, and its day number in the ink that reads on that colour.
    static void paint(rf::UiImage& picture, rf::Color colour);
    void setPlayLabel(const char* text);
    void setPlayInteractable(bool on);
};

/// On each day cell: forwards the cell's click to the running calendar.
class CalendarDateItem : public rf::Script<CalendarDateItem> {
  public:
    void OnDateItemClick();
};

}  // namespace rowfall
