// The launchers in the game's real scenes, through the real frame loop. Sections:
//   scene navigation: every move between scenes that the game has now, and time running after it
//   the home screen: star count and last checkpoint
//   the game scene: booster windows by star count, the paths that resume the game, the keyboard
//   windows reported missing at scene start
//   the wait-for-video window and the count-down window's bar
#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "ads/rewarded_ads_component.h"
#include "common/screens_scene.h"
#include "content/my_resources.h"
#include "daily/daily_challenge_gm.h"
#include "foundation/board_records.h"
#include "foundation/utility.h"
#include "platform/store/files.h"
#include "round/normal_gm.h"
#include "screens/home_launcher.h"
#include "screens/launcher_base.h"
#include "screens/modal_holders.h"
#include "screens/modal_windows.h"
#include "screens/my_progress_bar.h"
#include "screens/watch_rewarded_video.h"

using namespace rowfall;

namespace {

using screens_test::Screens;

// Callers use the result without a null check, so call it only while the home scene is open.
Launcher* homeLauncher(const Screens& s) { return s.engine.findFirst<Launcher>(); }

// Gives null when there is no ads component, so a test can assert on the listener before it calls
// through it.
IAdEventListener* adListener() {
    RewardedAdsComponent* ads = RewardedAdsComponent::Instance();
    return ads ? ads->listener() : nullptr;
}

// A missing window, holder or title label gives an empty string, so a comparison with the expected
// title fails as an ordinary check instead of dereferencing null.
std::string messageTitle(const Screens& s) {
    rf::SceneObject* o = s.engine.findByName(AG::Modals::MessageModal());
    const auto* holder = o ? o->get<MessageModalHolder>() : nullptr;
    return holder && holder->TitleText ? holder->TitleText->text : std::string();
}

// ---------------------------------------------------------------------------------------------
// Scene navigation

struct Move {
    const char* name;
    const char* from;
    std::function<void(Screens&)> act;
    const char* to;
    // The mode expected after a move that ends in the game scene. It also decides which mode is
    // set before the move starts.
    AG::GAME_MODE mode;
    /// A window that must be open afterwards, for moves that stay in the scene.
    const char* window = nullptr;
    /// What the first scene is loaded with (a daily game's level).
    std::any argument = {};
};

TEST(Navigation, EveryMoveOfTheGameGoesWhereItShould) {
    // Opens the window straight through the launcher, without ending the game through the game
    // manager; these moves are about the window's buttons only.
    const auto gameOverWindow = [](Screens& s) { s.gameAction()->OpenGameOverPopupWindow(); };
    // A very small daily level, one ball and one row, passed as the scene's load argument. The
    // restart in the challenge-failed move has to bring a level along again, which is checked
    // through AG::DailyGame() at the end.
    GameSave dayLevel;
    dayLevel.ballCount = 1;
    dayLevel.totalRowCount = 1;
    dayLevel.initialSpawnRowCount = 1;
    const std::vector<Move> moves = {
        {"home, play", AG::Scenes::Launcher, [](Screens& s) { s.click("PlayButton"); }, AG::Scenes::Start,
         AG::GAME_MODE::NORMAL_MODE},
        {"home, help", AG::Scenes::Launcher, [](Screens& s) { s.click("HelpButton"); }, AG::Scenes::Launcher,
         AG::GAME_MODE::NORMAL_MODE, "HowToPlay"},
        {"home, free stars (nothing loaded yet: the player waits)", AG::Scenes::Launcher,
         [](Screens& s) { s.click("FreeStarsButton"); }, AG::Scenes::Launcher, AG::GAME_MODE::NORMAL_MODE, "Ad Load"},
        {"home, daily challenge: the calendar", AG::Scenes::Launcher, [](Screens& s) { s.click("DailyButton"); },
         AG::Scenes::DailyChallenge, AG::GAME_MODE::NORMAL_MODE},
        {"calendar, home", AG::Scenes::DailyChallenge, [](Screens& s) { s.click("HomeButton"); }, AG::Scenes::Launcher,
         AG::GAME_MODE::NORMAL_MODE},
        {"home, ball shop", AG::Scenes::Launcher, [](Screens& s) { s.click("ShopButton"); }, AG::Scenes::ChangeBall,
         AG::GAME_MODE::NORMAL_MODE},
        {"ball shop, back button", AG::Scenes::ChangeBall, [](Screens& s) { s.click("BackButton"); },
         AG::Scenes::Launcher, AG::GAME_MODE::NORMAL_MODE},
        {"ball shop, Escape", AG::Scenes::ChangeBall, [](Screens& s) { s.key(rf::Key::Escape); }, AG::Scenes::Launcher,
         AG::GAME_MODE::NORMAL_MODE},
        {"home, the title plays the title card", AG::Scenes::Launcher, [](Screens& s) { s.click("Title"); }, "Main",
         AG::GAME_MODE::NORMAL_MODE},
        {"title card, after its moment", "Main", [](Screens& s) { s.frames(120); }, AG::Scenes::Launcher,
         AG::GAME_MODE::NORMAL_MODE},
        {"title card, a key skips it", "Main", [](Screens& s) { s.key(rf::Key::Enter); }, AG::Scenes::Launcher,
         AG::GAME_MODE::NORMAL_MODE},
        {"game, pause, quit", AG::Scenes::Start,
         [](Screens& s) {
             s.click("PauseButton");
             s.click("PauseQuit");
         },
         AG::Scenes::Launcher, AG::GAME_MODE::NORMAL_MODE},
        {"game over, back home", AG::Scenes::Start,
         [&](Screens& s) {
             gameOverWindow(s);
             s.frames(2);
             s.click("GameOverHome");
         },
         AG::Scenes::Launcher, AG::GAME_MODE::NORMAL_MODE},
        {"game over, try again", AG::Scenes::Start,
         [&](Screens& s) {
             gameOverWindow(s);
             s.frames(2);
             s.click("GameOverTryAgain");
         },
         AG::Scenes::Start, AG::GAME_MODE::NORMAL_MODE},
        {"challenge failed, restart: the daily mode whatever was active", AG::Scenes::Start,
         [](Screens& s) {
             // The day being played (the scene's load argument) stays for the restart.
             AG::Day() = "01032020";
             s.gameAction()->OpenChallengeFailedPopupWindow();
             s.frames(2);
             s.click("ChallengeFailedRestart");
         },
         AG::Scenes::Start, AG::GAME_MODE::DAILY_CHALLANGE_MODE, nullptr, dayLevel},
        {"game, restart", AG::Scenes::Start, [](Screens& s) { s.gameAction()->RestartGame(); }, AG::Scenes::Start,
         AG::GAME_MODE::NORMAL_MODE},
    };

    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        // A new set of scenes for each move, so windows, time scale and scene state from one
        // cannot help or spoil the next.
        Screens s;
        // Outside the game, a different mode beforehand shows that the move sets the mode it
        // needs; the game scene itself is played in the normal mode.
        const bool fromGame = std::string(m.from) == AG::Scenes::Start;
        // For "home, play" the expected mode is normal, so the daily mode is set first and the
        // move has to change it. For "challenge failed, restart" it is the other way round: the
        // normal mode is set first and the daily mode must be active afterwards. A plain restart
        // begins and ends in the normal mode.
        AG::GameMode() = fromGame || m.mode == AG::GAME_MODE::DAILY_CHALLANGE_MODE
                             ? AG::GAME_MODE::NORMAL_MODE
                             : AG::GAME_MODE::DAILY_CHALLANGE_MODE;
        s.open(m.from, m.argument);
        // Every scene here has a "Canvas"; it survives only if the scene was not loaded again.
        const rf::Ref<rf::SceneObject> firstObject = s.engine.findByName("Canvas");
        // The reference has to be live now. If it were empty from the start, the later check that
        // the old scene is gone would pass without proving anything.
        ASSERT_TRUE(firstObject);
        // A window name doubles as the mark for moves that stay. Comparing scene names would not
        // do, because "game, restart" goes from Start to Start and still has to load the scene
        // anew.
        const bool staysInScene = m.window != nullptr;
        m.act(s);
        // Loading does not finish inside the action itself, so the scene is given time to change
        // before its name is read.
        s.settle();

        EXPECT_EQ(s.scene(), m.to);
        if (staysInScene) {
            EXPECT_TRUE(firstObject) << "the scene was not to be left";
            EXPECT_EQ(s.topWindow(), m.window);
            continue;
        }
        EXPECT_FALSE(firstObject) << "the scene was to be loaded anew";
        EXPECT_EQ(s.timeScale(), 1.0f) << "a scene starts with game time running";
        if (std::string(m.to) == AG::Scenes::Start) {
            // Checked only for moves into the game scene; the mode left behind on other screens is
            // not part of what this table promises.
            EXPECT_EQ(AG::GameMode(), m.mode);
            // The mode decides the game manager.
            EXPECT_EQ(dynamic_cast<NormalGM*>(s.gm()) != nullptr, m.mode == AG::GAME_MODE::NORMAL_MODE);
            // Both casts are compared with the mode, so a missing game manager fails one of them,
            // and so does one of the wrong kind.
            EXPECT_EQ(dynamic_cast<DailyChallengeGM*>(s.gm()) != nullptr,
                      m.mode == AG::GAME_MODE::DAILY_CHALLANGE_MODE);
            if (m.mode == AG::GAME_MODE::DAILY_CHALLANGE_MODE) {
                EXPECT_NE(AG::DailyGame(), nullptr) << "the day's level came along";
            }
        }
    }
}

TEST(Navigation, QuittingANormalGameSavesTheBoardBeforeGoingHome) {
    Screens s;
    s.open(AG::Scenes::Start);
    // Removes any save that opening the scene may have produced. The file found at the end can
    // then only have been written after this point, on the way through pause and quit.
    Utility::RemoveFile(AG::Files::GameSave);
    s.click("PauseButton");
    EXPECT_EQ(s.timeScale(), 0.0f);
    s.click("PauseQuit");
    s.settle();
    EXPECT_EQ(s.scene(), AG::Scenes::Launcher);
    EXPECT_TRUE(rf::files::exists(AG::Files::GameSave));
}

TEST(Navigation, BackHomeFromTheGameEndsTheGameManagerFirst) {
    Screens s;
    s.open(AG::Scenes::Start);
    // The reference does not keep the manager alive: it turns false once the object is destroyed,
    // which is what the check after settling relies on.
    const rf::Ref<GM> before = s.gm();
    s.gameAction()->OpenLauncherScene();
    // Gone at once, not only with the scene: nothing of the game runs in the frame that remains.
    EXPECT_EQ(GM::getInstance(), nullptr);
    s.settle();
    // The instance pointer was cleared at once; this shows that the object itself is gone too
    // after the scene change.
    EXPECT_FALSE(before);
    EXPECT_EQ(s.scene(), AG::Scenes::Launcher);

    // With no game manager at all, it simply goes home.
    homeLauncher(s)->OpenLauncherScene();
    // This second call runs on the home screen, where no game manager exists, so the launcher has
    // to cope with a null instance.
    s.settle();
    EXPECT_EQ(s.scene(), AG::Scenes::Launcher);
}

TEST(Navigation, ScenesNotInTheGameYetAreNotLoaded) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    // Capturing starts only after the home screen is open, so an error logged while that scene was
    // loading cannot satisfy the check below.
    rf::test::LogCapture log;
    s.engine.loadScene(AG::Scenes::Help);  // declared, but no scene of that name is in the game
    s.settle();
    EXPECT_EQ(s.scene(), AG::Scenes::Launcher);
    EXPECT_TRUE(log.any(rf::log::Level::Error));
}

// ---------------------------------------------------------------------------------------------
// The home screen

TEST(HomeScreen, LastCheckpointShowsOnlyPastTheSecond) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // the "Checkpoint" file's text; none: no file
        const char* label;
    };
    // The label needs a last checkpoint above 2: [2] shows nothing, while [2,3] shows 3 and [2,5]
    // shows 5. The damaged file and the one without a checkpoint list must leave the label empty
    // and the home screen open.
    const Case cases[] = {
        {"no file", std::nullopt, ""},
        {"no checkpoint yet", R"({"checkpoints":[]})", ""},
        {"only the second", R"({"checkpoints":[2]})", ""},
        {"the fifth after the second", R"({"checkpoints":[2,5]})", "Last Checkpoint: 5"},
        {"the third", R"({"checkpoints":[2,3]})", "Last Checkpoint: 3"},
        {"a damaged file", R"({"checkpoints":[2,)", ""},
        {"a file of another kind", R"({"cells":[]})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screens s;
        // The file has to be in the data folder before the scene opens, because the label is read
        // right after opening and no later refresh is triggered.
        if (c.file) std::ofstream(s.data.root() / AG::Files::Checkpoint) << *c.file;
        s.open(AG::Scenes::Launcher);
        EXPECT_EQ(s.label("LastCheckpointText"), c.label);
        EXPECT_EQ(s.scene(), AG::Scenes::Launcher);
    }
}

TEST(HomeScreen, StarCountShowsAtStartAndAfterTheGiftIsConfirmed) {
    Screens s;
    (void)AG::Instance();
    // Set before the scene opens, since the label takes the count at start.
    AG::Instance().pref.StarCount = 42;
    s.open(AG::Scenes::Launcher);
    EXPECT_EQ(s.label("StarText"), "42");

    // A reward credited while on the home screen shows once the player confirms the gift.
    AG::Instance().pref.StarCount = 52;
    // The gift is opened through the listener, the way the video service reaches whichever
    // launcher is current, and not through a button.
    ASSERT_NE(adListener(), nullptr);
    adListener()->OpenGetGiftPopupWindow();
    s.frames(2);
    EXPECT_EQ(s.topWindow(), AG::Modals::GetGift());
    // The stored count is already 52, but the label keeps 42 until the gift is collected.
    // Refreshing the label earlier would break this check.
    EXPECT_EQ(s.label("StarText"), "42");
    s.click("GiftCollect");
    s.frames(2);
    EXPECT_EQ(s.label("StarText"), "52");
    EXPECT_FALSE(s.isOpen(AG::Modals::GetGift()));
}

TEST(HomeScreen, TheSceneLauncherIsTheOneTheVideoServiceTalksTo) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    // Pointer equality shows that the listener is this very launcher object. After the move into
    // the game it has to be the new scene's launcher, as the old one went away with its scene.
    EXPECT_EQ(adListener(), homeLauncher(s));
    s.click("PlayButton");
    s.settle();
    EXPECT_EQ(adListener(), s.gameAction());
}

TEST(HomeScreen, EscapeClosesTheTopWindowFirstThenAsksBeforeItLeaves) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    s.click("HelpButton");
    s.frames(2);
    ASSERT_EQ(s.topWindow(), AG::Modals::HowToPlay());
    s.key(rf::Key::Escape);
    // The closing window gets 20 frames to finish before the top window is read. The same wait
    // follows the other closings in this file.
    s.frames(20);
    EXPECT_EQ(s.topWindow(), "");
    EXPECT_FALSE(s.engine.quitting());

    // Escape with nothing open asks; Escape again (or Cancel) keeps the game; the Quit button or
    // Enter leaves.
    s.key(rf::Key::Escape);
    s.frames(20);
    EXPECT_FALSE(s.engine.quitting());
    ASSERT_EQ(s.topWindow(), rowfall::kQuitConfirmName);
    // The title is looked up inside this window's own card, because "Title" is also the name of an
    // object on the home screen.
    rf::SceneObject* card = s.engine.findByName(rowfall::kQuitConfirmName)->findChild("Card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild("TitleBar")->findChild("Title")->get<rf::UiLabel>()->text, "Quit Rowfall?");
    s.key(rf::Key::Escape);
    s.frames(20);
    EXPECT_EQ(s.topWindow(), "");
    EXPECT_FALSE(s.engine.quitting());
    // The question is opened again for each way out of it: first Escape, then the Cancel button,
    // then the Quit button. Only the last may set quitting.
    s.key(rf::Key::Escape);
    s.frames(20);
    s.click("QuitCancel");
    s.frames(20);
    EXPECT_EQ(s.topWindow(), "");
    EXPECT_FALSE(s.engine.quitting());
    s.key(rf::Key::Escape);
    s.frames(20);
    s.click("QuitConfirmButton");
    // Checked directly after the click, with no frames run by the test in between.
    EXPECT_TRUE(s.engine.quitting());
}

TEST(HomeScreen, EnterInTheQuitQuestionLeaves) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    s.key(rf::Key::Escape);
    s.frames(20);
    // Without this check an Enter that reached the home screen would start a game instead, and the
    // failure below would be harder to read.
    ASSERT_EQ(s.topWindow(), rowfall::kQuitConfirmName);
    s.key(rf::Key::Enter);
    s.frames(2);
    EXPECT_TRUE(s.engine.quitting());
}

TEST(HomeScreen, EnterPlays) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    s.key(rf::Key::Enter);
    s.settle();
    EXPECT_EQ(s.scene(), AG::Scenes::Start);
}

// ---------------------------------------------------------------------------------------------
// The game scene

TEST(GameScene, BoostersAskForStarsOrForConfirmationByTheCount) {
    // A null title marks the rows that expect the free-stars window; for those rows cost is null
    // and sprite is left at its default.
    struct Case {
        const char* booster;
        int stars;
        const char* window;
        const char* title;  // of the purchase window
        const char* cost;
        rf::SpriteId sprite;
        const char* cancel;
    };
    // Supplies the expected sprites, so the table compares with the resource defaults and does not
    // repeat their values.
    const MyResources defaults;
    // Each booster is tried one star short of its price and exactly at it: 9 and 10 for the last
    // row, 19 and 20 for the half reducer. Having exactly the price must be enough.
    const Case cases[] = {
        {"LastRowKiller", 9, "Free Stars", nullptr, nullptr, {}, "FreeStarsClose"},
        {"LastRowKiller", 10, "Buy Confirm", "Clean Last Row", "10", defaults.LastRowSprite, "BuyConfirmCancel"},
        {"HalfReducer", 19, "Free Stars", nullptr, nullptr, {}, "FreeStarsClose"},
        {"HalfReducer", 20, "Buy Confirm", "Half Bricks", "20", defaults.ThorSprite, "BuyConfirmCancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.booster) + " with " + std::to_string(c.stars) + " stars");
        Screens s;
        s.open(AG::Scenes::Start);
        // Set after the scene has opened and just before the click, so the launcher has to read
        // the current count when the booster is pressed.
        AG::Instance().pref.StarCount = c.stars;
        s.click(c.booster);
        s.frames(2);
        EXPECT_EQ(s.topWindow(), c.window);
        // Both windows pause the game in both senses: game time stands still and the game
        // manager's state is PAUSE.
        EXPECT_EQ(s.timeScale(), 0.0f);
        EXPECT_EQ(s.gm()->state, GameState::PAUSE);

        rf::SceneObject* window = s.engine.findByName(c.window);
        ASSERT_NE(window, nullptr);
        // The title decides which holder to look for, since the two windows carry different
        // components.
        if (c.title) {
            const auto* holder = window->get<BuyConfirmHolder>();
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->nameText->text, c.title);
            EXPECT_EQ(holder->costText->text, c.cost);
            EXPECT_EQ(holder->image->sprite, c.sprite);
            const rf::Color black{0.0f, 0.0f, 0.0f, 1.0f};
            EXPECT_EQ(holder->image->color, black);
        } else {
            const auto* holder = window->get<FreeStarsHolder>();
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->Message->text, "You have not enough stars!\nYou can get more stars now.");
        }

        // Closing it resumes the game, and nothing was bought.
        s.click(c.cancel);
        s.frames(20);
        EXPECT_EQ(s.topWindow(), "");
        EXPECT_EQ(s.timeScale(), 1.0f);
        EXPECT_EQ(s.gm()->state, GameState::RUNNING);
        // The count must be untouched after cancelling, also in the rows that could afford the
        // booster.
        EXPECT_EQ(AG::Instance().pref.StarCount, c.stars);
    }
}

TEST(GameScene, ConfirmingAPurchaseRunsTheBoosterAndResumes) {
    Screens s;
    s.open(AG::Scenes::Start);
    // Exactly the price of the last-row booster, so a completed purchase leaves 0, and a charge
    // made twice or not at all would show.
    AG::Instance().pref.StarCount = 10;
    s.click("LastRowKiller");
    s.frames(2);
    ASSERT_EQ(s.topWindow(), AG::Modals::BuyConfirm());
    s.click("BuyConfirmBuy");
    s.frames(20);
    // The first row of the new game was cleared: the stars were taken.
    EXPECT_EQ(AG::Instance().pref.StarCount, 0);
    EXPECT_EQ(s.timeScale(), 1.0f);
    EXPECT_EQ(s.gm()->state, GameState::RUNNING);
}

TEST(GameScene, AskingForFreeStarsWithNothingLoadedWaitsAndCancellingResumesTheGame) {
    Screens s;
    s.open(AG::Scenes::Start);
    AG::Instance().pref.StarCount = 9;
    s.click("LastRowKiller");
    s.frames(2);
    // Goes on from the free-stars window that 9 stars bring up. No video has been loaded in this
    // test, so the player gets the waiting window.
    s.click("FreeStarsWatch");
    s.frames(2);
    EXPECT_EQ(s.topWindow(), AG::Modals::AdLoad());
    EXPECT_EQ(s.timeScale(), 0.0f);  // the booster's pause holds while the player waits
    s.click("AdLoadCancel");
    s.frames(20);
    EXPECT_EQ(s.topWindow(), "");
    EXPECT_EQ(s.timeScale(), 1.0f);
    EXPECT_EQ(s.gm()->state, GameState::RUNNING);
}

TEST(GameScene, AskingToContinueWithoutAVideoLeavesTheGameOver) {
    Screens s;
    s.open(AG::Scenes::Start);
    // Ends the game through its manager, which brings up the offer to continue.
    s.gm()->GameOver();
    s.frames(2);
    ASSERT_EQ(s.topWindow(), AG::Modals::OneMoreChanceModal());
    s.click("OneMoreChanceWatch");
    s.frames(2);
    EXPECT_EQ(s.topWindow(), AG::Modals::MessageModal());
    // The title tells this message apart from another one shown in the same window.
    EXPECT_EQ(messageTitle(s), RewardedAdsComponent::kUnavailableTitle);
    // A request that brought no video must not revive the game; the state stays GAMEOVER behind
    // the message.
    EXPECT_EQ(s.gm()->state, GameState::GAMEOVER);
}

TEST(GameScene, EveryPathThatEndsInResumeGameResumesTheGame) {
    struct Path {
        const char* name;
        std::function<void(Screens&)> run;
    };
    // Each entry starts in a running game, pauses it in its own way and ends with the action that
    // should resume it. The shared checks after the loop's wait then ask for the same result from
    // all of them: no window, time scale 1 and state RUNNING.
    const Path paths[] = {
        {"the pause window's close",
         [](Screens& s) {
             s.click("PauseButton");
             s.frames(2);
             s.click("PauseClose");
         }},
        {"the pause window's resume",
         [](Screens& s) {
             s.click("PauseButton");
             s.frames(2);
             s.click("PauseResume");
         }},
        {"the gift's confirm",
         [](Screens& s) {
             // The gift is opened directly here, so the game is paused by hand first; otherwise
             // there would be nothing for the confirm button to resume.
             s.gm()->PauseGame();
             s.gameAction()->OpenGetGiftPopupWindow();
             s.frames(2);
             s.click("GiftCollect");
         }},
        {"a video that closed",
         [](Screens& s) {
             s.gm()->PauseGame();
             // No window is involved in this path: the launcher's AdClosed call alone has to lift
             // the pause.
             s.gameAction()->AdClosed();
         }},
        {"Escape twice",
         [](Screens& s) {
             s.key(rf::Key::Escape);
             s.frames(2);
             // Checked between the two key presses, because an Escape that did nothing would also
             // leave the game running at the end and pass unnoticed.
             EXPECT_EQ(s.topWindow(), AG::Modals::PauseModal());
             EXPECT_EQ(s.gm()->state, GameState::PAUSE);
             s.key(rf::Key::Escape);
         }},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        Screens s;
        s.open(AG::Scenes::Start);
        p.run(s);
        s.frames(20);
        EXPECT_EQ(s.topWindow(), "");
        EXPECT_EQ(s.timeScale(), 1.0f);
        EXPECT_EQ(s.gm()->state, GameState::RUNNING);
    }
}

TEST(GameScene, ClosingThePauseWindowSavesThePreferences) {
    Screens s;
    s.open(AG::Scenes::Start);
    s.click("PauseButton");
    s.frames(2);
    s.click("PauseMusic");  // in memory only, until the window closes
    // Read after the click, so it holds the changed setting that should reach the store.
    const bool music = AG::Instance().pref.isMusicOn;
    s.click("PauseClose");
    s.frames(2);
    Preferences reread;  // straight from the store
    // A newly built Preferences is compared, not the shared instance, which would hold the new
    // value even if nothing had been saved.
    EXPECT_EQ(reread.isMusicOn, music);
}

TEST(GameScene, EscapeDoesNotPauseAGameThatIsOver) {
    Screens s;
    s.open(AG::Scenes::Start);
    s.gm()->GameOver();
    s.frames(2);
    // Takes the offer to continue off the screen while the game stays over. With the offer still
    // open, Escape would be meant for that window and the test would say nothing about pausing.
    s.gameAction()->ImmediateCloseOneMoreChanceModal();
    s.frames(20);
    ASSERT_EQ(s.topWindow(), "");
    s.key(rf::Key::Escape);
    s.frames(2);
    EXPECT_EQ(s.topWindow(), "");
    EXPECT_EQ(s.gm()->state, GameState::GAMEOVER);
}

// ---------------------------------------------------------------------------------------------
// Windows reported missing at scene start

std::vector<std::string> missingReports(const rf::test::LogCapture& log) {
    // The whole line has to match, one word followed by " is null!". "PauseModal is null!" counts,
    // while "AdLoadModal is null!!", logged when the waiting window is closed, does not because of
    // its second exclamation mark.
    static const std::regex report("[A-Za-z]+ is null!");
    std::vector<std::string> out;
    for (const auto& line : log.lines()) {
        if (line.level == rf::log::Level::Error && std::regex_match(line.text, report)) out.push_back(line.text);
    }
    return out;
}

// The scenes here are built by hand around a bare LauncherBase, so the only things that vary are
// the scene's name and the windows on its canvas. The reports are compared as a list: a changed
// order, a repeated line or an extra one fails as much as a missing one.
TEST(MissingWindows, EachSceneReportsItsOwnListInOrder) {
    using Builder = std::function<void(rf::SceneObject & canvas)>;
    struct Case {
        const char* scene;
        Builder windows;
        std::vector<std::string> reports;
    };
    // Leaves the canvas without windows, which makes the launcher report its complete list for
    // that scene.
    const Builder none = [](rf::SceneObject&) {};
    const std::vector<Case> cases = {
        {"Launcher", none, {"AdLoadModal is null!", "HowToPlayModal is null!", "GetGiftModal is null!"}},
        {"Launcher", [](rf::SceneObject& c) { rowfall::buildLauncherSceneModals(c); }, {}},
        {"Start",
         none,
         {"AdLoadModal is null!", "GetGiftModal is null!", "ChallengeFailedModal is null!", "GameOverModal is null!",
          "HowToPlayModal is null!", "OneMoreChanceModal is null!", "MessageModal is null!", "GrowlModal is null!",
          "PauseModal is null!", "BuyConfirmModal is null!"}},
        {"Start",
         [](rf::SceneObject& c) {
             // Starts from the full set and switches one window off, so the expected report is
             // that single name and not the whole list.
             rowfall::buildGameSceneModals(c);
             // A window that is not active is not found.
             c.engine().findByName(AG::Modals::PauseModal())->setActive(false);
         },
         {"PauseModal is null!"}},
        {"ChangeBall",
         none,
         {"AdLoadModal is null!", "GetGiftModal is null!", "BuyConfirmModal is null!", "FreeStarsModal is null!"}},
        {"ChangeBall", [](rf::SceneObject& c) { rowfall::buildChangeBallSceneModals(c); }, {}},
        {"DailyChallenge", none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene + std::string(c.reports.empty() ? " with its windows" : " without some"));
        rf::test::TempDataFolder data;
        rf::Engine engine;
        // The builder keeps a reference to the current case. That holds because the engine is a
        // local of the same loop pass and does not outlive it.
        engine.registerScene(c.scene, [&c](rf::Engine& e) {
            e.create("Launcher").add<LauncherBase>();
            c.windows(rowfall::buildModalCanvas(e));
        });
        // Has to be in place before the scene loads, or reports made during loading would be lost.
        rf::test::LogCapture log;
        engine.loadSceneNow(c.scene);
        // Runs a few frames so that start-up work has been done, and so that a report repeated on
        // later frames would show up as an extra line.
        for (int i = 0; i < 3; ++i) engine.runFrame(screens_test::kDt);
        EXPECT_EQ(missingReports(log), c.reports);
    }
}

// Checks the scenes the game really builds, in contrast to the hand-built ones above; a window
// dropped from a scene's builder shows up here by its name.
TEST(MissingWindows, TheRealScenesHaveEveryWindowTheyNeed) {
    for (const char* scene : {AG::Scenes::Launcher, AG::Scenes::Start, "Main"}) {
        SCOPED_TRACE(scene);
        Screens s;
        rf::test::LogCapture log;
        s.open(scene);
        EXPECT_EQ(missingReports(log), std::vector<std::string>{});
    }
}

TEST(MissingWindows, AGameSceneWithoutThePauseWindowReportsItOnceAndStillPlays) {
    Screens s;
    // Registers the game scene again under its own name, so opening Start runs this builder: the
    // real scene, with the pause window destroyed before the first frame.
    s.engine.registerScene(AG::Scenes::Start, [](rf::Engine& e) {
        rowfall::buildStart(e);
        e.findByName(AG::Modals::PauseModal())->destroy();
    });
    rf::test::LogCapture log;
    s.open(AG::Scenes::Start);
    s.frames(30);
    // Comparing with a list of one entry also shows that 30 frames did not repeat the report.
    EXPECT_EQ(missingReports(log), std::vector<std::string>{"PauseModal is null!"});
    EXPECT_EQ(s.gm()->state, GameState::RUNNING);
    // The pause button cannot leave the game stuck behind a window that is not there.
    s.click("PauseButton");
    s.frames(2);
    // Pausing with no window to show must end in a running game, since the player would have no
    // button to resume it.
    EXPECT_EQ(s.gm()->state, GameState::RUNNING);
    EXPECT_EQ(s.timeScale(), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The wait-for-video window and the count-down's bar

TEST(WaitForVideo, OpeningAndClosingTracksTheWaitAndTheIndicator) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    Launcher& l = *homeLauncher(s);
    rf::SceneObject* window = s.engine.findByName(AG::Modals::AdLoad());
    ASSERT_NE(window, nullptr);
    const auto* video = window->get<WatchRewardedVideo>();
    ASSERT_NE(video, nullptr);
    // The indicator is checked here once, as the lines below read it through the pointer after
    // each step.
    ASSERT_TRUE(video->loadingAnimator);

    // The wait starts out false, so the true value below comes from opening the window.
    EXPECT_FALSE(l.IsWaitingForAd());
    l.OpenWaitPopupWindow();
    s.frames(2);
    EXPECT_TRUE(l.IsWaitingForAd());
    EXPECT_TRUE(s.isOpen(AG::Modals::AdLoad()));
    EXPECT_TRUE(video->loadingAnimator->enabled());

    // Closing through the launcher ends three things together: the wait, the window and the
    // running indicator. The window's own cancel button, tried next, ends only the window and
    // leaves the wait in place.
    l.CloseWaitPopupWindow();
    s.frames(20);
    EXPECT_FALSE(l.IsWaitingForAd());
    EXPECT_FALSE(s.isOpen(AG::Modals::AdLoad()));
    EXPECT_FALSE(video->loadingAnimator->enabled());

    // Its own cancel closes it but the wait stands: a video that loads later is still shown.
    l.OpenWaitPopupWindow();
    s.frames(2);
    s.click("AdLoadCancel");
    s.frames(20);
    EXPECT_FALSE(s.isOpen(AG::Modals::AdLoad()));
    EXPECT_TRUE(l.IsWaitingForAd());
}

// Covers the two pieces that can be missing when the launcher closes the wait. In both cases the
// missing piece is logged and the wait still ends.
TEST(WaitForVideo, ClosingWithoutTheWindowOrItsIndicatorIsLogged) {
    struct Case {
        const char* name;
        bool window;
        const char* line;
    };
    // The expected lines end in two exclamation marks, which sets them apart from the reports made
    // at scene start.
    const Case cases[] = {
        {"no window", false, "AdLoadModal is null!!"},
        {"a window without an indicator", true, "loadingModal is null!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rf::test::TempDataFolder data;
        rf::Engine engine;
        engine.registerScene("Elsewhere", [&c](rf::Engine& e) {
            e.create("Launcher").add<LauncherBase>();
            rf::SceneObject& canvas = rowfall::buildModalCanvas(e);
            // With window set, the canvas gets a window of the right name that has no
            // WatchRewardedVideo, so the launcher finds the window but no indicator.
            if (c.window)
                rf::createUiObject(canvas, AG::Modals::AdLoad(), rf::UiRect::stretch()).add<rf::ModalWindow>();
        });
        engine.loadSceneNow("Elsewhere");
        engine.runFrame(screens_test::kDt);
        LauncherBase& l = *engine.findFirst<LauncherBase>();
        // Opened before the capture begins, so only what closing logs can match the expected line.
        l.OpenWaitPopupWindow();
        rf::test::LogCapture log;
        l.CloseWaitPopupWindow();
        engine.runFrame(screens_test::kDt);
        EXPECT_FALSE(l.IsWaitingForAd());
        bool logged = false;
        for (const auto& line : log.lines()) logged = logged || line.text == c.line;
        EXPECT_TRUE(logged);
    }
}

TEST(CountDownWindow, OpeningStartsTheBarFromZeroAndClosingStopsIt) {
    Screens s;
    s.open(AG::Scenes::Start);
    rf::SceneObject* window = s.engine.findByName(AG::Modals::OneMoreChanceModal());
    ASSERT_NE(window, nullptr);
    auto* bar = window->getInChildren<MyProgressBar>();
    ASSERT_NE(bar, nullptr);
    // A value other than zero makes the reset visible; a bar already at 0 would pass the check
    // after opening even if nothing had reset it.
    bar->currentPercent = 40.0f;  // left over from an earlier offer

    s.gameAction()->OpenOneMoreChanceModal();
    // Read before any further frame runs: opening itself has to switch the bar on and set it back
    // to 0, not the bar's next update.
    EXPECT_TRUE(bar->isOn);
    EXPECT_EQ(bar->currentPercent, 0.0f);
    s.frames(10);
    EXPECT_TRUE(s.isOpen(AG::Modals::OneMoreChanceModal()));
    // After 10 frames the bar has moved on from 0, which shows that it really runs and is not
    // merely marked as on.
    EXPECT_GT(bar->currentPercent, 0.0f);

    s.gameAction()->ImmediateCloseOneMoreChanceModal();
    // Stopping is immediate as well, although the window still needs frames to go away.
    EXPECT_FALSE(bar->isOn);
    EXPECT_EQ(bar->currentPercent, 0.0f);
    s.frames(20);
    EXPECT_FALSE(s.isOpen(AG::Modals::OneMoreChanceModal()));
    // Checked again after 20 frames, because a bar that kept counting while its window closed
    // would no longer be at 0.
    EXPECT_EQ(bar->currentPercent, 0.0f);
}

}  // namespace
