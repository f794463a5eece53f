// The calendar screen with a fixed today, through the real "DailyChallenge" scene: the grid of a
// month, the selection, the play button's label and the month buttons.
#include <gtest/gtest.h>

#include "common/screens_scene.h"
#include "daily/calendar_controller.h"
#include "daily/daily_challenge_observer.h"

using namespace rowfall;

namespace {

using screens_test::Screens;
using Status = AG::DAILY_CHALLENGE_STATUS;

std::string cellName(int index) { return (index < 10 ? "Day0" : "Day") + std::to_string(index); }

struct Calendar {
    explicit Calendar(const char* todayKey, std::vector<std::pair<std::string, Status>> history = {})
        : today("ROWFALL_TODAY", std::string(todayKey)) {
        if (!history.empty()) {
            DailyChallengeObserver writer;
            for (const auto& [day, status] : history) writer.UpdateDailyChallengeStatus(day, status);
        }
        s.open(AG::Scenes::DailyChallenge);
    }
    Screens s;
    rf::test::ScopedEnv today;

    CalendarController& calendar() { return *s.engine.findFirst<CalendarController>(); }
    /// The day number shown in cell `index`, or "" for an empty cell.
    std::string number(int index) {
        rf::SceneObject* label = s.engine.findByName(cellName(index) + "Number");
        return label ? label->get<rf::UiLabel>()->text : std::string();
    }
    rf::UiImage& picture(int index) { return *s.engine.findByName(cellName(index))->getInChildren<rf::UiImage>(); }
    rf::UiButton& play() { return *s.engine.findByName("PlayButton")->get<rf::UiButton>(); }
    std::string playLabel() { return s.engine.findByName("PlayButton")->getInChildren<rf::UiLabel>()->text; }
    bool shown(const char* name) { return s.engine.findByName(name) != nullptr; }
};

TEST(Calendar, MonthGridsPutTheFirstDayUnderItsWeekday) {
    {
        SCOPED_TRACE("March 2020 starts on a Sunday: no leading empty cell");
        Calendar c("15032020");
        EXPECT_EQ(c.number(0), "1");
        EXPECT_EQ(c.number(30), "31");
        EXPECT_EQ(c.number(31), "");
        EXPECT_EQ(c.s.label("MonthName"), "March");
    }
    {
        SCOPED_TRACE("August 2020 starts on a Saturday and has 31 days: six empty cells, all six weeks");
        Calendar c("10082020");
        for (int i = 0; i < 6; ++i) EXPECT_EQ(c.number(i), "") << i;
        EXPECT_EQ(c.number(6), "1");
        EXPECT_EQ(c.number(36), "31");
        EXPECT_EQ(c.number(37), "");
    }
}

TEST(Calendar, TodayIsSelectedAndFutureDaysCannotBePlayed) {
    Calendar c("10082020");
    const int today = 6 + 9;
    EXPECT_EQ(c.calendar().getSelectedDate(), rf::Date(2020, 8, 10));
    EXPECT_TRUE(c.play().interactable);
    EXPECT_EQ(c.picture(today).color, c.calendar().ClickedDateColor);
    EXPECT_EQ(c.picture(today + 1).color, c.calendar().ChallengeNotAvailableColor);
    EXPECT_EQ(c.picture(today - 1).color, c.calendar().ChallengeNotAcceptedColor);

    // A future day: play is refused, the selection and the label stay.
    c.s.frames(1);
    const rf::Ref<rf::SceneObject> before = c.calendar().PreviousClickedGO;
    c.calendar().OnDateItemClick(c.s.engine.findByName(cellName(today + 3)));
    EXPECT_FALSE(c.play().interactable);
    EXPECT_EQ(c.calendar().PreviousClickedGO, before);
    EXPECT_EQ(c.picture(today).color, c.calendar().ClickedDateColor);
    EXPECT_EQ(c.playLabel(), "PLAY");

    // An earlier day through a real click; the old selection gets its plain look back.
    c.s.click(cellName(today - 2));
    EXPECT_TRUE(c.play().interactable);
    EXPECT_EQ(c.calendar().getSelectedDate(), rf::Date(2020, 8, 8));
    EXPECT_EQ(c.picture(today).color, c.calendar().ChallengeNotAcceptedColor);
    EXPECT_EQ(c.picture(today - 2).color, c.calendar().ClickedDateColor);

    // Clicking the selected day again changes nothing.
    c.s.click(cellName(today - 2));
    EXPECT_EQ(c.calendar().getSelectedDate(), rf::Date(2020, 8, 8));
    EXPECT_TRUE(c.play().interactable);

    // A day ahead, then the selected day again: it can be played once more, as it looks.
    c.s.click(cellName(today + 5));
    EXPECT_FALSE(c.play().interactable);
    c.s.click(cellName(today - 2));
    EXPECT_TRUE(c.play().interactable);
    EXPECT_EQ(c.calendar().getSelectedDate(), rf::Date(2020, 8, 8));
    c.s.click("PlayButton");  // and PLAY plays it (Enter presses whatever has the focus now)
    c.s.settle();
    EXPECT_EQ(AG::Day(), "08082020");
}

TEST(Calendar, ThePlayButtonLooksOffAndSaysSoWhileNoDayCanBePlayed) {
    Calendar c("15062020", {{"15062020", Status::CHALLANGE_SUCCESSED}});
    const auto colour = [&c] { return c.s.engine.findByName("PlayButton")->get<rf::UiImage>()->color; };
    EXPECT_EQ(c.playLabel(), "REPLAY");
    EXPECT_EQ(colour(), c.calendar().PlayColor);
    EXPECT_EQ(c.s.label("YearText"), "2020");
    c.s.click("PrevMonth");  // no day of May is selected
    EXPECT_FALSE(c.play().interactable);
    EXPECT_EQ(c.playLabel(), CalendarController::kNothingSelectedLabel);
    EXPECT_EQ(colour(), c.calendar().PlayDisabledColor);
    EXPECT_NE(c.calendar().PlayDisabledColor, c.calendar().PlayColor);
    c.calendar().YearPrev();
    EXPECT_EQ(c.s.label("YearText"), "2019");
    EXPECT_EQ(c.s.label("MonthName"), "May");
    c.s.click(cellName(10));  // a day of May 2019
    EXPECT_TRUE(c.play().interactable);
    EXPECT_EQ(c.playLabel(), "PLAY");
    EXPECT_EQ(colour(), c.calendar().PlayColor);
}

TEST(Calendar, ThePlayLabelAndTheCellsFollowTheHistory) {
    Calendar c("10082020", {{"10082020", Status::CHALLANGE_FAILED},
                            {"03082020", Status::CHALLANGE_SUCCESSED},
                            {"04082020", Status::CHALLANGE_NOTACCEPTED_YET}});
    const int today = 6 + 9;
    // Today failed: the failure look wins over the selection's colour.
    EXPECT_EQ(c.playLabel(), "TRY AGAIN");
    EXPECT_EQ(c.picture(today).sprite, c.calendar().FailSprite);
    EXPECT_EQ(c.picture(today).color, c.calendar().ChallengeWithFailureColor);
    EXPECT_EQ(c.picture(6 + 2).sprite, c.calendar().SuccessSprite);
    EXPECT_EQ(c.picture(6 + 2).color, c.calendar().ChallengeWithSuccessColor);

    const struct {
        int day;
        const char* label;
    } picks[] = {{3, "REPLAY"}, {4, "PLAY"}, {5, "PLAY"}, {10, "TRY AGAIN"}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.day);
        c.s.click(cellName(6 + p.day - 1));
        EXPECT_EQ(c.playLabel(), p.label);
    }
    // Leaving the succeeded day restores its success look.
    EXPECT_EQ(c.picture(6 + 2).sprite, c.calendar().SuccessSprite);
}

TEST(Calendar, MonthButtonsFollowTheDisplayedMonth) {
    {
        SCOPED_TRACE("January: no previous month; the current month: no next month");
        Calendar c("15012021");
        EXPECT_FALSE(c.shown("PrevMonth"));
        EXPECT_FALSE(c.shown("NextMonth"));
    }
    {
        SCOPED_TRACE("back a year keeps next hidden from today's month number on");
        Calendar c("15062020");
        EXPECT_TRUE(c.shown("PrevMonth"));
        c.calendar().YearPrev();
        EXPECT_EQ(c.calendar()._dateTime.year(), 2019);
        EXPECT_FALSE(c.shown("NextMonth"));
        EXPECT_FALSE(c.play().interactable);  // no day of another month is selected
        c.s.click("PrevMonth");
        EXPECT_EQ(c.s.label("MonthName"), "May");
        EXPECT_TRUE(c.shown("NextMonth"));
    }
    {
        SCOPED_TRACE("31 March back one month is February");
        Calendar c("31032020");
        c.s.click("PrevMonth");
        EXPECT_EQ(c.s.label("MonthName"), "February");
        EXPECT_EQ(c.calendar()._dateTime.day(), 29);
        EXPECT_EQ(c.number(6 + 28), "29");  // 1 February 2020 is a Saturday
        EXPECT_EQ(c.number(6 + 29), "");
        c.s.click("NextMonth");
        EXPECT_EQ(c.s.label("MonthName"), "March");
        EXPECT_EQ(c.calendar().getSelectedDate(), rf::Date(2020, 3, 31));  // today again
        EXPECT_TRUE(c.play().interactable);
    }
}

}  // namespace
