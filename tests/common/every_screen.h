#pragma once
// Every screen of the real scenes and every window they open, as a table the checks that walk
// them all share (the focus walk, the text layout): how to bring each up, and where its focus starts.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/screens_scene.h"
#include "foundation/ag.h"
#include "platform/render/text.h"
#include "screens/game_action.h"
#include "screens/how_to_play.h"

namespace rowfall::screens_test {

/// The real scenes with the fonts they are drawn with (the text system belongs to the engine's
/// run, so it comes after the engine and goes before it).
struct Drawn : Screens {
    std::unique_ptr<rf::TextSystem> text;
    ~Drawn() { text.reset(); }
};

using Open = std::function<void(Screens&)>;

struct Case {
    const char* what;
    const char* scene;
    Open open;          // brings up the window under test; empty for the screen itself
    const char* first;  // where the focus starts; empty: on the window's confirm button (its page turner)
    bool openedByKey = false;
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

inline void openWith(Screens& s, const std::function<void(GameAction&)>& call) {
    GameAction* g = s.gameAction();
    ASSERT_NE(g, nullptr);
    call(*g);
    s.frames(30);
}

inline const Case kEveryScreenAndWindow[] = {
    {"home", AG::Scenes::Launcher, nullptr, "PlayButton"},
    {"home_help", AG::Scenes::Launcher,
     [](Screens& s) {
         s.click("HelpButton");
         s.frames(30);
     },
     ""},
    {"home_quit", AG::Scenes::Launcher,
     [](Screens& s) {
         s.key(rf::Key::Escape);
         s.frames(30);
     },
     "", true},
    {"home_settings", AG::Scenes::Launcher,
     [](Screens& s) {
         s.click("SettingsButton");
         s.frames(30);
     },
     "SettingsDone"},
    {"calendar", AG::Scenes::DailyChallenge, nullptr, "PlayButton"},
    {"shop", AG::Scenes::ChangeBall, nullptr, "BackButton"},
    {"game_pause", AG::Scenes::Start,
     [](Screens& s) {
         s.key(rf::Key::Escape);
         s.frames(30);
     },
     "", true},
    {"game_pause_settings", AG::Scenes::Start,
     [](Screens& s) {
         s.key(rf::Key::Escape);
         s.frames(30);
         s.click("PauseSettings");
         s.frames(30);
     },
     "SettingsDone"},
    {"game_buy", AG::Scenes::Start,
     [](Screens& s) {
         s.click("LastRowKiller");
         s.frames(30);
     },
     ""},
    {"game_over", AG::Scenes::Start,
     [](Screens& s) { openWith(s, [](GameAction& g) { g.OpenGameOverPopupWindow(); }); }, ""},
    {"game_gift", AG::Scenes::Start,
     [](Screens& s) { openWith(s, [](GameAction& g) { g.ConfigureAndOpenGetGiftModal(10, "Gift", nullptr); }); }, ""},
    {"game_message", AG::Scenes::Start,
     [](Screens& s) { openWith(s, [](GameAction& g) { g.OpenMessageModal("Title", "Text"); }); }, ""},
    {"game_free_stars", AG::Scenes::Start,
     [](Screens& s) { openWith(s, [](GameAction& g) { g.ShowNotEnoughStarModal(nullptr); }); }, ""},
};

/// Every case, with the help window's later pages as cases of their own.
inline std::vector<Case> everyPlace() {
    std::vector<Case> out(std::begin(kEveryScreenAndWindow), std::end(kEveryScreenAndWindow));
    out.push_back({"game", AG::Scenes::Start, nullptr, ""});
    static const char* const kPages[] = {"help_page2", "help_page3", "help_page4", "help_page5", "help_page6"};
    for (int page = 1; page < 6; ++page) {
        out.push_back({kPages[page - 1], AG::Scenes::Launcher,
                       [page](Screens& s) {
                           s.click("HelpButton");
                           s.frames(30);
                           if (auto* pager = s.engine.findFirst<HowToPlayPager>()) pager->ShowPage(page);
                           s.frames(30);
                       },
                       ""});
    }
    return out;
}

}  // namespace rowfall::screens_test
