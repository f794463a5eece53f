/*
 * Builds the leaderboard window first, with handlers that look the script up only when clicked,
 * then creates the script and hands it pointers to the window's parts, found by child name. The
 * names used here must match those of the window's builder.
 */
#include "scenes/leaderboard_window.h"

#include "daily/daily_leaderboard.h"
#include "foundation/replay_desk.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "screens/modal_windows.h"

namespace rowfall {

DailyLeaderboard& addLeaderboardWindow(rf::Engine& e, rf::SceneObject& modals, std::function<std::string()> selectedDay,
                                       bool withWatch) {
    // Binds a member function to a click. The search runs at click time because the script does
    // not exist yet here; without one the click does nothing.
    const auto on = [&e](void (DailyLeaderboard::*handler)()) {
        return [&e, handler] {
            if (auto* l = e.findFirst<DailyLeaderboard>()) (l->*handler)();
        };
    };
    rf::SceneObject& board = buildLeaderboardModal(
        modals, {on(&DailyLeaderboard::CloseWindow), on(&DailyLeaderboard::SendWithName), [&e](int row) {
                     if (auto* l = e.findFirst<DailyLeaderboard>()) l->WatchClicked(row);
                 }});
    // Filled by the setup callback, which has to run before addWith returns for the final
    // dereference to hold.
    DailyLeaderboard* made = nullptr;
    e.create("DailyLeaderboard").addWith<DailyLeaderboard>([&](DailyLeaderboard& l) {
        made = &l;
        // Gives null when the child is absent, so a label pointer may be null.
        const auto label = [&board](const std::string& name) -> rf::UiLabel* {
            rf::SceneObject* o = board.findChild(name);
            return o ? o->get<rf::UiLabel>() : nullptr;
        };
        l.window = &board;
        l.statusText = label("LeaderboardStatus");
        l.mineText = label("LeaderboardMine");
        for (int i = 0; i < DailyLeaderboard::kRows; ++i) {
            l.rowTexts[std::size_t(i)] = label("LeaderRow" + std::to_string(i));
            l.watchButtons[std::size_t(i)] = board.findChild("Watch" + std::to_string(i));
        }
        l.namePanel = board.findChild("LeaderboardName");
        l.nameText = label("LeaderboardNameText");
        l.nameSend = board.findChild("LeaderboardSend");
        // Set only if a desk exists now; the handler asks again, since the desk may have gone by
        // then.
        if (withWatch && ReplayDesk::current())
            l.watchReplay = [](const std::string& replay) {
                if (ReplayDesk* desk = ReplayDesk::current()) desk->watchBytes("WatchedReplay", replay);
            };
        l.selectedDay = std::move(selectedDay);
    });
    return *made;
}

}  // namespace rowfall
