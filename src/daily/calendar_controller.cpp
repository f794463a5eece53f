/*
 * Lays one month out over a fixed grid of cells and tracks which day is picked for play. The first
 * frame collects the cells and opens the history, then draws the month; a month or year step moves
 * `_dateTime` and redraws the whole grid. Clicks reach the controller through the running
 * instance, and drawing a month that contains today goes through the same click path.
 * `PreviousClickedGO` and `previousDate` together hold the playable pick, while `selectedDate`
 * holds the last day clicked, which may lie ahead.
 */
#include "daily/calendar_controller.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "content/palette.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace rowfall {

// The order matters: CreateCalendar reads the cells, `today`, the observer and `PlayButton`, so it
// runs last. Cells are gathered week by week, so an index in `_dateItems` is week * 7 + weekday
// when the rows hold 7 cells.
void CalendarController::onFirstFrame() {
    _calendarInstance() = this;
    _dateItems.clear();
    observer.emplace();
    int rowCount = 0;
    if (rf::SceneObject* grid = Matrix.get()) {
        for (rf::SceneObject* week : grid->children()) {
            ++rowCount;
            for (rf::SceneObject* cell : week->children()) _dateItems.emplace_back(cell);
        }
    } else {
        rf::log::error("CalendarController: Matrix is null!");
    }
    rf::log::debug("rowCount:{}", rowCount);
    rf::log::debug("ChildCount:{}", _dateItems.size());
    // A wrong count is only logged; CreateCalendar bounds its loop by both the real size and
    // `_totalCellCount`.
    if (_dateItems.size() != static_cast<std::size_t>(_totalCellCount))
        rf::log::error("CalendarController: the grid has {} cells, not {}", _dateItems.size(), _totalCellCount);
    _dateTime = rf::Date::now();
    today = _dateTime;
    if (rf::SceneObject* play = engine().findByName("PlayButton")) PlayButton = play->get<rf::UiButton>();
    if (!PlayButton) rf::log::error("CalendarController: PlayButton is null!");
    CreateCalendar();
}

rf::UiLabel* CalendarController::labelOf(rf::SceneObject& cell) { return cell.getInChildren<rf::UiLabel>(); }

rf::UiImage* CalendarController::imageOf(rf::SceneObject& cell) {
    // The cell's own image (if any) is its hit area; the picture is a child's.
    for (rf::SceneObject* child : cell.children())
        if (rf::UiImage* image = child->getInChildren<rf::UiImage>()) return image;
    return nullptr;
}

void CalendarController::paint(rf::UiImage& picture, rf::Color colour) {
    picture.color = colour;
    if (rf::SceneObject* cell = picture.object().parent())
        if (rf::UiLabel* number = labelOf(*cell)) number->color = ui_palette::inkOn(colour);
}

// Redraws the same cells for whichever month `_dateTime` falls in, so each cell is first blanked
// and then filled if a day lands on it. If `_dateTime` is the 17th, addDays(-16) gives the 1st; if
// that day's dayOfWeek() is 3, cells 0 to 2 stay blank and cell 3 shows "1".
void CalendarController::CreateCalendar() {
    // Must be cleared before today is selected below. A cell kept from the month shown before
    // could be today's cell now, and the click would return early as a repeat; otherwise it would
    // be repainted for a date it no longer shows.
    PreviousClickedGO.reset();
    setPlayInteractable(false);
    setPlayLabel(kNothingSelectedLabel);  // today's selection below names its own label

    const rf::Date first = _dateTime.addDays(1 - _dateTime.day());
    const int leading = first.dayOfWeek();
    int shown = 0;
    for (int i = 0; i < static_cast<int>(_dateItems.size()) && i < _totalCellCount; ++i) {
        rf::SceneObject* cell = _dateItems[static_cast<std::size_t>(i)].get();
        if (!cell) continue;
        rf::UiLabel* label = labelOf(*cell);
        rf::UiImage* image = imageOf(*cell);
        if (image) {
            image->sprite = DefaultSprite;
            image->object().setActive(false);
            // The mark is a sibling of the picture, so hiding the picture does not hide it.
            showMark(image, std::nullopt);
        }
        if (label) label->object().setActive(false);
        // An empty cell takes neither clicks nor the keyboard's focus.
        rf::UiButton* button = cell->get<rf::UiButton>();
        if (button) button->interactable = false;
        if (i < leading) continue;
        // `shown` counts the days placed so far and stops growing at the month's end. After 30
        // days of a 30-day month, each later cell computes the 1st of the next month and is left
        // blank.
        const rf::Date date = first.addDays(shown);
        if (date.month() != first.month() || date.year() != first.year()) continue;
        if (button) button->interactable = true;

        // The label has to be active and hold its number before OnDateItemClick runs below,
        // because that method ignores a cell with an inactive label and reads the day from the
        // text.
        if (label) label->object().setActive(true);
        if (image) image->object().setActive(true);
        ++shown;
        if (label) label->text = std::to_string(shown);

        const rf::Date day = date.startOfDay();
        // Both dates are cut to the start of the day, so the time of day in `today` cannot affect
        // the comparison.
        const rf::Date todayDate = today.startOfDay();
        if (image) {
            if (day > todayDate) {
                paint(*image, ChallengeNotAvailableColor);
            } else if (day == todayDate) {
                paint(*image, ClickedDateColor);
            } else {
                paint(*image, ChallengeNotAcceptedColor);
            }
            showMark(image, day > todayDate ? AheadMark : std::nullopt);
        }
        if (day == todayDate) OnDateItemClick(cell);
        // Runs after the selection, so if today is already won or failed, its result colour
        // replaces the clicked colour.
        UpdateFromHistory(image, day);
    }

    if (rf::UiLabel* month = _monthNumText.get()) month->text = _dateTime.format("MMMM");
    if (rf::UiLabel* year = _yearText.get()) year->text = _dateTime.format("yyyy");
    if (rf::SceneObject* next = nextMonth.get()) next->setActive(_dateTime.month() < today.month());
    if (rf::SceneObject* prev = prevMonth.get()) prev->setActive(_dateTime.month() != 1);
}

// Only the displayed date moves; `today` stays put, and the redraw drops the current pick.
void CalendarController::MonthPrev() {
    rf::log::debug("MonthPrev");
    _dateTime = _dateTime.addMonths(-1);
    CreateCalendar();
}

void CalendarController::MonthNext() {
    _dateTime = _dateTime.addMonths(1);
    CreateCalendar();
}

void CalendarController::YearPrev() {
    _dateTime = _dateTime.addYears(-1);
    CreateCalendar();
}

void CalendarController::YearNext() {
    _dateTime = _dateTime.addYears(1);
    CreateCalendar();
}

// Example with today the 15th: picking the 10th sets `previousDate` to the 10th. Clicking the 20th
// changes only `selectedDate` and disables play, so the 10th keeps its selected look, and clicking
// it again restores it without another history lookup.
void CalendarController::OnDateItemClick(rf::SceneObject* clickedGO) {
    if (!clickedGO) return;
    if (PreviousClickedGO && PreviousClickedGO.get() == clickedGO) {
        // Back on the selected day after a click on a day ahead (which named that day as the
        // selected date): it is the one to play again.
        selectedDate = previousDate;
        setPlayInteractable(true);
        return;
    }
    rf::UiLabel* label = labelOf(*clickedGO);
    if (!label || !label->object().activeSelf()) return;  // an empty cell has no day
    int dayNumber = 0;
    const std::string& text = label->text;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), dayNumber);
    // The whole text must be a number that exists in the displayed month, so "12a" or "31" in a
    // 30-day month is refused before a date is built from it.
    if (ec != std::errc{} || end != text.data() + text.size() ||
        !rf::Date::isValid(_dateTime.year(), _dateTime.month(), dayNumber)) {
        rf::log::error("OnDateItemClick: the cell's label '{}' is not a day of the month", text);
        return;
    }
    selectedDate = rf::Date(_dateTime.year(), _dateTime.month(), dayNumber);
    rf::log::debug("selectedDate:{}", selectedDate.format("dd.MM.yyyy"));
    if (selectedDate > today) {
        rf::log::debug("selectedDate > today");
        setPlayInteractable(false);
        return;
    }
    setPlayInteractable(true);
    // Only the colours change here; a finished day keeps its result picture and mark while
    // selected.
    if (rf::UiImage* image = imageOf(*clickedGO)) paint(*image, ClickedDateColor);

    const auto status = observer ? observer->GetDailyChallengeStatus(selectedDate.format(AG::DayFormat()))
                                 : AG::DAILY_CHALLENGE_STATUS::CHALLENGE_NOT_AVAILABLE;
    if (status == AG::DAILY_CHALLENGE_STATUS::CHALLANGE_SUCCESSED) {
        setPlayLabel("REPLAY");
    } else if (status == AG::DAILY_CHALLENGE_STATUS::CHALLANGE_FAILED) {
        setPlayLabel("TRY AGAIN");
    } else {
        setPlayLabel("PLAY");
    }

    // Must come before the two assignments below, since it needs the old cell together with the
    // old date to give that cell its unselected look.
    if (rf::SceneObject* previous = PreviousClickedGO.get()) UpdateItem(imageOf(*previous), previousDate);
    PreviousClickedGO = clickedGO;
    previousDate = selectedDate;
}

void CalendarController::setPlayLabel(const char* text) {
    rf::SceneObject* play = engine().findByName("PlayButton");
    rf::UiLabel* label = play ? play->getInChildren<rf::UiLabel>() : nullptr;
    if (label) label->text = text;
}

void CalendarController::setPlayInteractable(bool on) {
    rf::UiButton* play = PlayButton.get();
    if (!play) return;
    play->interactable = on;
    // Faded alone, a green button on a dark panel still reads as one to press.
    if (rf::UiImage* picture = play->object().get<rf::UiImage>()) picture->color = on ? PlayColor : PlayDisabledColor;
    if (rf::UiLabel* label = play->object().getInChildren<rf::UiLabel>())
        label->color = on ? PlayLabelColor : PlayDisabledLabelColor;
}

// Leaves a day without a result untouched, so the ahead, today or open look CreateCalendar has
// just painted survives.
void CalendarController::UpdateFromHistory(rf::UiImage* image, const rf::Date& day) {
    if (!image || !observer) return;
    const auto status = observer->GetDailyChallengeStatus(day.format(AG::DayFormat()));
    if (status == AG::DAILY_CHALLENGE_STATUS::CHALLANGE_SUCCESSED) {
        image->sprite = SuccessSprite;
        paint(*image, ChallengeWithSuccessColor);
        showMark(image, SuccessMark);
        rf::log::debug("Success");
    } else if (status == AG::DAILY_CHALLENGE_STATUS::CHALLANGE_FAILED) {
        image->sprite = FailSprite;
        paint(*image, ChallengeWithFailureColor);
        showMark(image, FailMark);
        rf::log::debug("Failed");
    }
}

// Unlike UpdateFromHistory, this also resets a day without a result, because the clicked colour
// has to be undone. It needs no look for days ahead: `previousDate` is only set once a day has
// passed the check against `today`.
void CalendarController::UpdateItem(rf::UiImage* image, const rf::Date& day) {
    if (!image) return;
    const auto status = observer ? observer->GetDailyChallengeStatus(day.format(AG::DayFormat()))
                                 : AG::DAILY_CHALLENGE_STATUS::CHALLENGE_NOT_AVAILABLE;
    if (status == AG::DAILY_CHALLENGE_STATUS::CHALLANGE_SUCCESSED ||
        status == AG::DAILY_CHALLENGE_STATUS::CHALLANGE_FAILED) {
        UpdateFromHistory(image, day);
        return;
    }
    image->sprite = DefaultSprite;
    paint(*image, ChallengeNotAcceptedColor);
    showMark(image, std::nullopt);
}

rf::UiImage* CalendarController::markBeside(const rf::UiImage* picture) {
    const rf::SceneObject* cell = picture ? picture->object().parent() : nullptr;
    if (!cell) return nullptr;
    for (rf::SceneObject* child : cell->children()) {
        const std::string& name = child->name();
        // Matches the end of the name, so "WinMark" counts and "Marker" does not. The length check
        // keeps the unsigned subtraction from wrapping on names shorter than four characters.
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, "Mark") == 0) return child->get<rf::UiImage>();
    }
    return nullptr;
}

// One image serves all the states, so sprite and colour are both rewritten whenever a mark is
// shown.
void CalendarController::showMark(const rf::UiImage* picture, const std::optional<DayMark>& mark) {
    rf::UiImage* m = markBeside(picture);
    if (!m) return;
    m->object().setActive(mark.has_value());
    if (!mark) return;
    m->sprite = mark->sprite;
    m->color = mark->color;
}

// `selectedDate` keeps its value when a redraw clears the pick, so read it together with
// "selected".
void CalendarController::report(rf::StateReport& r) const {
    r.root["calendar"] = {
        {"month", _dateTime.month()},
        {"year", _dateTime.year()},
        {"monthName", _dateTime.format("MMMM")},
        {"today", today.format(AG::DayFormat())},
        {"selectedDate", selectedDate.format(AG::DayFormat())},
        {"selected", static_cast<bool>(PreviousClickedGO)},
    };
}

// Passes its own object as the cell, so this script must sit on the cell itself: the label and
// picture are searched for beneath it, and repeat clicks are recognised by comparing that object.
void CalendarDateItem::OnDateItemClick() {
    if (CalendarController* calendar = CalendarController::_calendarInstance().get()) {
        calendar->OnDateItemClick(&object());
    } else {
        rf::log::error("CalendarDateItem: there is no running calendar");
    }
}

}  // namespace rowfall
