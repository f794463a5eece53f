// "DailyChallenge": the calendar of the daily challenge, drawn like the home screen. Read top to
// bottom like a scene file:
//   1. camera and the screen canvas
//   2. top bar: the star count (the launcher's StarText) and the way back home
//   3. the title and the month panel: previous month, the month's name, next month, the weekday
//      initials and the grid "Matrix" of 6 week rows of 7 day cells
//   4. the legend of the cell colours, and "PlayButton"
//   5. the leaderboard: its line under the play button ("LeaderboardButton") and the result
//      waiting to be sent ("SendResultButton", in the top bar)
//   6. the calendar, the launcher with its downloader, the leaderboard, then the "Message Modal"
//      and "Leaderboard" windows on their own canvas above the screen, and the keys
#include <functional>
#include <string>

#include "content/palette.h"
#include "daily/calendar_controller.h"
#include "daily/daily_challenge_downloader.h"
#include "daily/daily_launcher.h"
#include "daily/daily_leaderboard.h"
#include "daily/level_editor.h"
#include "foundation/ag.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "scenes/leaderboard_window.h"
#include "scenes/scene_pieces.h"
#include "scenes/scenes.h"
#include "screens/modal_holders.h"
#include "screens/modal_windows.h"
#include "screens/screen_keys.h"
#include "screens/settings_window.h"

namespace rowfall {

namespace {

namespace pal = ui_palette;
using rf::UiRect;
using rf::Vec2;

// The cell looks: colour and picture by what the day holds.
constexpr rf::Color kSelected = pal::kViolet;
constexpr rf::Color kFuture = pal::kTrack;
constexpr rf::Color kOpen = pal::kPanelRaised;
constexpr rf::Color kFailed = pal::kPink;
constexpr rf::Color kSucceeded = pal::kGreen;
// The play button: green to press, a flat grey while no playable day is selected.
constexpr rf::Color kPlay = pal::kGreen;
constexpr rf::Color kPlayDisabled = pal::kPanelRaised;
constexpr rf::SpriteShape kDefaultPicture = rf::SpriteShape::RoundedSquare;
// A won day is a disc: a star's points ran behind the day number and hid it.
constexpr rf::SpriteShape kSuccessPicture = rf::SpriteShape::Circle;
constexpr rf::SpriteShape kFailPicture = rf::SpriteShape::Hexagon;

constexpr float kCell = 128.0f;  // a day cell, canvas units
constexpr float kGap = 12.0f;

rf::SceneObject& make(rf::SceneObject& parent, const std::string& name, const UiRect& r) {
    return rf::createUiObject(parent, name, r);
}

/// A handler that reaches the scene's launcher (or calendar) when it runs.
template <class T>
std::function<void()> to(rf::Engine& e, void (T::*handler)()) {
    return [&e, handler] {
        if (T* t = e.findFirst<T>()) (t->*handler)();
    };
}

// ---------------------------------------------------------------------------------------------
// 2. Top bar

rf::UiLabel& buildTopBar(rf::Engine& e, rf::SceneObject& canvas) {
    rf::SceneObject& bar = make(canvas, "TopBar", UiRect::horizontalBand(1.0f, -100.0f, 130.0f, 40.0f, 40.0f));
    rf::UiLabel& starText = starPill(bar, UiRect::anchored({0, 0.5f}, {150, 0}, {300, 110}), 68.0f, {112, 28, 0, 0});

    roundIconButton(bar, "HomeButton", UiRect::anchored({1, 0.5f}, {-55, 0}, {110, 110}), rf::SpriteShape::Home,
                    pal::kTextMuted, 110.0f * 0.55f)
        .onClick = to(e, &DailyLauncher::OpenLauncherScene);
    return starText;
}

// ---------------------------------------------------------------------------------------------
// 3. Title, month panel, grid

struct MonthPanel {
    rf::UiLabel* monthName = nullptr;
    rf::UiLabel* year = nullptr;
    rf::SceneObject* prev = nullptr;
    rf::SceneObject* next = nullptr;
    rf::SceneObject* matrix = nullptr;
};

MonthPanel buildMonthPanel(rf::Engine& e, rf::SceneObject& canvas) {
    auto& title = make(canvas, "Title", UiRect::anchored({0.5f, 1.0f}, {0, -290}, {1000, 150}))
                      .add<rf::UiLabel>("DAILY CHALLENGE", 96.0f, pal::kText, true);
    title.shadow = rf::UiShadow{{0, -7}, pal::kViolet.withAlpha(0.6f), 0};
    make(canvas, "Subtitle", UiRect::anchored({0.5f, 1.0f}, {0, -390}, {1000, 60}))
        .add<rf::UiLabel>("One level a day. Clear every row.", 42.0f, pal::kTextMuted);

    const float gridWidth = 7 * kCell + 6 * kGap;
    const float gridHeight = 6 * kCell + 5 * kGap;
    // Room under the grid for the legend, so a sixth week row never runs under it.
    const float panelHeight = gridHeight + 330.0f;
    rf::SceneObject& panel =
        make(canvas, "MonthPanel", UiRect::anchored({0.5f, 1.0f}, {0, -440}, {gridWidth + 60, panelHeight}, {0.5f, 1}));
    panel.add<rf::UiImage>(pal::kPanel, 48.0f).shadow = rf::UiShadow{{0, -10}, rf::Color{0, 0, 0, 0.35f}, 16};

    MonthPanel out;
    rf::SceneObject& header = make(panel, "MonthHeader", UiRect::horizontalBand(1.0f, -80.0f, 120.0f, 30, 30));
    out.prev = &make(header, "PrevMonth", UiRect::anchored({0, 0.5f}, {60, 0}, {110, 110}));
    {
        rf::SceneObject& b = *out.prev;
        b.add<rf::UiImage>(pal::kPanelRaised, 55.0f);
        make(b, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {56, 56}))
            .add<rf::UiImage>(rf::SpriteShape::ArrowLeft, pal::kText);
        b.add<rf::UiButton>().onClick = to(e, &CalendarController::MonthPrev);
    }
    out.next = &make(header, "NextMonth", UiRect::anchored({1, 0.5f}, {-60, 0}, {110, 110}));
    {
        rf::SceneObject& b = *out.next;
        b.add<rf::UiImage>(pal::kPanelRaised, 55.0f);
        make(b, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {56, 56}))
            .add<rf::UiImage>(rf::SpriteShape::ArrowRight, pal::kText);
        b.add<rf::UiButton>().onClick = to(e, &CalendarController::MonthNext);
    }
    out.monthName = &make(header, "MonthName", UiRect::anchored({0.5f, 0.5f}, {0, 26}, {600, 66}))
                         .add<rf::UiLabel>("", 56.0f, pal::kText, true);
    out.year = &make(header, "YearText", UiRect::anchored({0.5f, 0.5f}, {0, -38}, {600, 56}))
                    .add<rf::UiLabel>("", 38.0f, pal::kTextMuted, true);

    // Weekday initials, Sunday first as the grid is.
    const char* initials[] = {"S", "M", "T", "W", "T", "F", "S"};
    rf::SceneObject& weekdays = make(panel, "Weekdays", UiRect::horizontalBand(1.0f, -180.0f, 60.0f));
    for (int c = 0; c < 7; ++c) {
        const float x = (float(c) - 3.0f) * (kCell + kGap);
        make(weekdays, std::string("Weekday") + std::to_string(c), UiRect::anchored({0.5f, 0.5f}, {x, 0}, {kCell, 60}))
            .add<rf::UiLabel>(initials[c], 40.0f, pal::kTextMuted, true);
    }

    rf::SceneObject& matrix =
        make(panel, "Matrix", UiRect::anchored({0.5f, 1.0f}, {0, -230}, {gridWidth, gridHeight}, {0.5f, 1}));
    for (int r = 0; r < 6; ++r) {
        const float y = gridHeight * 0.5f - kCell * 0.5f - float(r) * (kCell + kGap);
        rf::SceneObject& week =
            make(matrix, "Week" + std::to_string(r), UiRect::anchored({0.5f, 0.5f}, {0, y}, {gridWidth, kCell}));
        for (int c = 0; c < 7; ++c) {
            const int index = r * 7 + c;
            const std::string name = (index < 10 ? "Day0" : "Day") + std::to_string(index);
            const float x = (float(c) - 3.0f) * (kCell + kGap);
            rf::SceneObject& cell = make(week, name, UiRect::anchored({0.5f, 0.5f}, {x, 0}, {kCell, kCell}));
            make(cell, name + "Picture", UiRect::stretch()).add<rf::UiImage>(kDefaultPicture, kOpen);
            auto& number = make(cell, name + "Number", UiRect::stretch()).add<rf::UiLabel>("", 50.0f, pal::kText, true);
            number.shadow = rf::UiShadow{{0, -3}, rf::Color{0, 0, 0, 0.45f}, 0};
            cell.add<CalendarDateItem>();
            cell.add<rf::UiButton>().onClick = [&cell] {
                if (CalendarDateItem* item = cell.get<CalendarDateItem>()) item->OnDateItemClick();
            };
        }
    }
    out.matrix = &matrix;
    return out;
}

// ---------------------------------------------------------------------------------------------
// 4. Legend and play button

void buildLegend(rf::SceneObject& canvas) {
    rf::SceneObject& legend = make(canvas, "Legend", UiRect::anchored({0.5f, 0.0f}, {0, 372}, {1000, 64}));
    struct Entry {
        const char* name;
        const char* text;
        rf::SpriteShape picture;
        rf::Color colour;
    };
    const Entry entries[] = {{"LegendWon", "Won", kSuccessPicture, kSucceeded},
                             {"LegendFailed", "Failed", kFailPicture, kFailed},
                             {"LegendOpen", "Open", kDefaultPicture, kOpen},
                             {"LegendAhead", "Ahead", kDefaultPicture, kFuture}};
    for (int i = 0; i < 4; ++i) {
        const Entry& en = entries[i];
        rf::SceneObject& item =
            make(legend, en.name, UiRect::anchored({0.5f, 0.5f}, {(float(i) - 1.5f) * 250.0f, 0}, {240, 80}));
        make(item, "Swatch", UiRect::anchored({0, 0.5f}, {40, 0}, {56, 56})).add<rf::UiImage>(en.picture, en.colour);
        auto& text =
            make(item, "Text", UiRect::stretch({84, 0, 0, 0})).add<rf::UiLabel>(en.text, 38.0f, pal::kTextMuted);
        text.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
    }
}

void buildPlayButton(rf::Engine& e, rf::SceneObject& canvas) {
    const Vec2 size{760, 190};
    rf::SceneObject& b = make(canvas, "PlayButton", UiRect::anchored({0.5f, 0.0f}, {0, 215}, size));
    b.add<rf::UiImage>(kPlayDisabled, size.y * 0.5f).shadow = rf::UiShadow{};
    make(b, "Icon", UiRect::anchored({0, 0.5f}, {size.y * 0.6f, 0}, {size.y * 0.42f, size.y * 0.42f}))
        .add<rf::UiImage>(rf::SpriteShape::Play, pal::kInk);
    make(b, "Label", UiRect::stretch({size.y * 0.9f, size.y * 0.45f, 0, 0}))
        .add<rf::UiLabel>("PLAY", 80.0f, pal::kInk, true);
    auto& button = b.add<rf::UiButton>();
    button.interactable = false;  // until a day up to today is selected
    button.focusFirst = true;     // the keyboard starts on the main action
    button.disabledAlpha = 0.8f;  // its grey says "not now"; faded further, its label could not be read
    button.onClick = to(e, &DailyLauncher::PlayDailyChallenge);
}

// ---------------------------------------------------------------------------------------------
// 5. The leaderboard's line and the result waiting to be sent

struct LeaderboardLine {
    rf::UiLabel* text = nullptr;
    rf::SceneObject* send = nullptr;
};

LeaderboardLine buildLeaderboardLine(rf::Engine& e, rf::SceneObject& canvas) {
    LeaderboardLine out;
    rf::SceneObject& line = make(canvas, "LeaderboardButton", UiRect::anchored({0.5f, 0.0f}, {0, 70}, {1000, 90}));
    out.text = &make(line, "LeaderboardText", UiRect::stretch()).add<rf::UiLabel>("", 42.0f, pal::kTextMuted, true);
    line.add<rf::UiButton>().onClick = to(e, &DailyLeaderboard::OpenWindow);

    rf::SceneObject& bar = *canvas.findChild("TopBar");
    out.send = &make(bar, "SendResultButton", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {380, 110}));
    out.send->add<rf::UiImage>(pal::kYellow, 55.0f).shadow = rf::UiShadow{{0, -6}, rf::Color{0, 0, 0, 0.3f}, 10};
    make(*out.send, "Label", UiRect::stretch()).add<rf::UiLabel>("SEND RESULT", 44.0f, pal::kInk, true);
    out.send->add<rf::UiButton>().onClick = to(e, &DailyLeaderboard::SendClicked);
    out.send->setActive(false);
    return out;
}

}  // namespace

void buildDailyChallenge(rf::Engine& e) {
    // The calendar's launcher is not one of the screens' launchers, which put the player's settings
    // to work as their scene starts: the text size, keys and volumes hold here too.
    applyPlayerSettings(AG::Instance().settings, e);

    // 1. Camera and screen canvas
    e.create("Main Camera").add<rf::Camera>().background = pal::kBackground;
    rf::SceneObject& canvas = e.create("Canvas");
    canvas.add<rf::UiCanvas>();

    rf::UiLabel& starText = buildTopBar(e, canvas);
    const MonthPanel month = buildMonthPanel(e, canvas);
    buildLegend(canvas);
    buildPlayButton(e, canvas);
    const LeaderboardLine line = buildLeaderboardLine(e, canvas);

    // 5. The calendar first: it selects today, and the launcher asks it for the selected day.
    e.create("Calendar").addWith<CalendarController>([&](CalendarController& c) {
        c._monthNumText = month.monthName;
        c._yearText = month.year;
        c.PlayColor = kPlay;
        c.PlayDisabledColor = kPlayDisabled;
        c.PlayLabelColor = pal::kInk;
        c.PlayDisabledLabelColor = pal::kTextMuted;
        c.prevMonth = month.prev;
        c.nextMonth = month.next;
        c.Matrix = month.matrix;
        c.ClickedDateColor = kSelected;
        c.ChallengeNotAvailableColor = kFuture;
        c.ChallengeNotAcceptedColor = kOpen;
        c.ChallengeWithFailureColor = kFailed;
        c.ChallengeWithSuccessColor = kSucceeded;
        c.DefaultSprite = kDefaultPicture;
        c.SuccessSprite = kSuccessPicture;
        c.FailSprite = kFailPicture;
    });
    rf::SceneObject& launcherObject = e.create("DailyLauncher");
    launcherObject.addWith<DailyLauncher>([&](DailyLauncher& l) {
        l.StarText = &starText;
        l.openMessage = [](rf::SceneObject& window, const std::string& title, const std::string& message) {
            if (MessageModalHolder* holder = window.get<MessageModalHolder>()) holder->OpenWindow(title, message);
        };
    });
    launcherObject.add<DailyChallengeDownloader>();

    rf::SceneObject& modals = buildModalCanvas(e);
    buildMessageModal(modals);
    DailyLeaderboard& leaderboard = addLeaderboardWindow(
        e, modals,
        [&e]() -> std::string {
            const CalendarController* c = e.findFirst<CalendarController>();
            if (!c || c->getSelectedDate() > c->today) return {};
            return c->getSelectedDate().format(AG::DayFormat());
        },
        true);
    leaderboard.lineText = line.text;
    leaderboard.sendButton = line.send;

    // The arrows walk the grid day by day: past the end of a week Left and Right go on to the day
    // before or after, and past the month's first or last day any arrow turns the month (where
    // the month buttons allow) and goes on from its last or first day.
    modals.addWith<rf::UiFocusRules>([&e](rf::UiFocusRules& rules) {
        rules.onEdge = [&e](rf::SceneObject& from, rf::NavDirection d) {
            CalendarController* calendar = e.findFirst<CalendarController>();
            if (!calendar || !from.get<CalendarDateItem>()) return false;
            const auto& cells = calendar->_dateItems;
            const auto clickable = [&](std::size_t i) {
                const rf::UiButton* b = cells[i] ? cells[i]->get<rf::UiButton>() : nullptr;
                return b && b->clickable();
            };
            const bool back = d == rf::NavDirection::Left || d == rf::NavDirection::Up;
            std::size_t at = 0;
            while (at < cells.size() && cells[at].get() != &from) ++at;
            if (at == cells.size()) return false;
            if (d == rf::NavDirection::Left && at > 0 && clickable(at - 1)) {
                rf::uiSystem().focus(cells[at - 1].get());
                return true;
            }
            if (d == rf::NavDirection::Right && at + 1 < cells.size() && clickable(at + 1)) {
                rf::uiSystem().focus(cells[at + 1].get());
                return true;
            }
            rf::SceneObject* turn = back ? calendar->prevMonth.get() : calendar->nextMonth.get();
            if (!turn || !turn->activeInHierarchy()) return false;
            if (back) {
                calendar->MonthPrev();
            } else {
                calendar->MonthNext();
            }
            rf::SceneObject* day = nullptr;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (!clickable(i)) continue;
                day = cells[i].get();
                if (!back) break;  // the first day; going back, the last
            }
            rf::uiSystem().focus(day);
            return true;
        };
    });
    // Escape goes home, as the back key does on a phone; Enter plays the selected day; E edits it.
    modals.addWith<ScreenKeys>([&e](ScreenKeys& k) {
        k.back = to(e, &DailyLauncher::OpenLauncherScene);
        k.confirm = [&e] {
            rf::SceneObject* play = e.findByName("PlayButton");
            rf::UiButton* button = play ? play->get<rf::UiButton>() : nullptr;
            if (button && button->clickable()) to(e, &DailyLauncher::PlayDailyChallenge)();
        };
        // E edits the chosen day's level file in the levels folder, made when saved if missing.
        k.shortcuts.emplace_back(rf::Key::E, [&e] {
            const CalendarController* calendar = e.findFirst<CalendarController>();
            if (!calendar) return;
            const std::string day = calendar->getSelectedDate().format(AG::DayFormat());
            LevelEditorSession::open(LevelEditorSession::current().levelsFolder / day, AG::Scenes::DailyChallenge);
            e.loadScene(AG::Scenes::LevelEditor);
        });
    });
}

}  // namespace rowfall
