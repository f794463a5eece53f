#pragma once
// AG: the game-wide service (mode, daily level, preferences, panel heights) and the fixed tables the
// rest of the game is built on. Beside it: GameState (the game manager's run state); Slot (a cell) has
// a header of its own.
//
// Sections:
//   GameState
//   AG            instance state and operations, class-wide state
//   AG::CONF ...  constant tables: CONF, REWARD, COST, GAME_MODE, DAILY_CHALLENGE_STATUS, Message,
//                 Scenes, Tag, Modals, Files, Hazards, Entity, Features
#include <optional>
#include <string>

#include "foundation/board_records.h"
#include "foundation/player_settings.h"
#include "foundation/preferences.h"
#include "foundation/singleton.h"
#include "foundation/slot.h"

namespace rowfall {

/// The game manager's run state; stored as int.
enum class GameState { PAUSE = 0, GAMEOVER = 1, RUNNING = 2 };

class AG : public Singleton<AG> {
  public:
    // ----------------------------------------------------------------------------- constant tables
    struct CONF {
        static constexpr int MATERIAL_COLOR_LEVEL_FOR_BOXES = 4;
        // Declared for completeness; no rule of the game reads the three MAX_HAZARD values.
        static constexpr int MAX_HAZARD_COUNT = 36;
        static constexpr int MAX_HAZARD_SCORE = 45;
        static constexpr float MAX_HAZARD_SPEED = 0.35f;
        static constexpr float MOVE_BALL_RADIUS = 0.5f;
        static constexpr float SLIDE_BOXES_TIME = 1.2f;

        struct Normal {
            static constexpr float CAMERA_HALFWIDTH = 4.0f;
            static constexpr int ROW_COUNT = 20;
            static constexpr int COLUMN_COUNT = 8;
            static constexpr int TARGET_PLACE_START_INDEX = 8;
        };
        struct DailyChallenge {
            static constexpr float CAMERA_HALFWIDTH = 5.0f;
            static constexpr int ROW_COUNT = 20;
            static constexpr int COLUMN_COUNT = 10;
            static constexpr int TARGET_PLACE_START_INDEX = 11;
        };
    };

    struct REWARD {
        static constexpr int CHALLENGE_SUCCEEDED = 30;
    };

    struct COST {
        static constexpr int GAMEOVER_CONTINUE = 30;
        static constexpr int LAST_ROW_KILLER_COST = 10;
        static constexpr int HALF_REDUCER_COST = 20;
    };

    enum class GAME_MODE { NORMAL_MODE = 0, DAILY_CHALLANGE_MODE = 1 };

    /// These numbers are written into the daily challenge history file.
    enum class DAILY_CHALLENGE_STATUS {
        CHALLENGE_NOT_AVAILABLE = 0,
        CHALLANGE_NOTACCEPTED_YET = 1,
        CHALLANGE_FAILED = 2,
        CHALLANGE_SUCCESSED = 3,
    };

    struct Message {
        static constexpr const char* CleanLastRow = "Clean Last Row";
        static constexpr const char* HalfBricks = "Half Bricks";
    };

    struct Scenes {
        static constexpr const char* Launcher = "Launcher";
        static constexpr const char* ChangeBall = "ChangeBall";
        static constexpr const char* DailyChallenge = "DailyChallenge";
        static constexpr const char* Start = "Start";
        static constexpr const char* LevelEditor = "LevelEditor";
        static constexpr const char* Help = "Help";  // declared only; help is a window, not a scene
    };

    struct Tag {
        static constexpr const char* WallBottom = "WallBottom";
        static constexpr const char* GameOverZone = "GameOverZone";
        static constexpr const char* DangerZone = "DangerZone";
    };

    /// Object names of the modal windows, as a run starts with them (a run may rename one).
    struct ModalNames {
        std::string AdLoad = "Ad Load";
        std::string ChallengeSucceeded = "Challenge Succeeded";
        std::string ChallengeFailed = "Challenge Failed";
        std::string GameOver = "Game Over";
        std::string HowToPlay = "HowToPlay";
        std::string GetGift = "Get Gift";
        std::string BuyConfirm = "Buy Confirm";
        std::string FreeStars = "Free Stars";
        std::string OneMoreChanceModal = "One More Chance";
        std::string MessageModal = "Message Modal";
        std::string RewardVideo = "Reward Video";
        std::string GrowlModal = "Growl Modal";
        std::string PauseModal = "Pause";
    };
    /// Object names of the modal windows; the screens find each window by this exact name. Each is
    /// the current run's (AG::run().modals).
    struct Modals {
        static std::string& AdLoad() { return run().modals.AdLoad; }
        static std::string& ChallengeSucceeded() { return run().modals.ChallengeSucceeded; }
        static std::string& ChallengeFailed() { return run().modals.ChallengeFailed; }
        static std::string& GameOver() { return run().modals.GameOver; }
        static std::string& HowToPlay() { return run().modals.HowToPlay; }
        static std::string& GetGift() { return run().modals.GetGift; }
        static std::string& BuyConfirm() { return run().modals.BuyConfirm; }
        static std::string& FreeStars() { return run().modals.FreeStars; }
        static std::string& OneMoreChanceModal() { return run().modals.OneMoreChanceModal; }
        static std::string& MessageModal() { return run().modals.MessageModal; }
        static std::string& RewardVideo() { return run().modals.RewardVideo; }
        static std::string& GrowlModal() { return run().modals.GrowlModal; }
        static std::string& PauseModal() { return run().modals.PauseModal; }
    };

    /// File names in the data folder (no extension).
    struct Files {
        static constexpr const char* GameSave = "GameSave";
        static constexpr const char* Checkpoint = "Checkpoint";
        static constexpr const char* BallStock = "BallStock";
    };

    /// Brick shape kind names ("Circular" stands in Features).
    struct Hazards {
        static constexpr const char* Square = "Square";
        static constexpr const char* Triangle = "Triangle";
        static constexpr const char* LTriangle = "LTriangle";
        static constexpr const char* LTTriangle = "LTTriangle";
        static constexpr const char* RTriangle = "RTriangle";
        static constexpr const char* RTTriangle = "RTTriangle";
    };

    /// The two values of a board record's entity.
    struct Entity {
        static constexpr const char* Target = "Target";
        static constexpr const char* Feature = "Feature";
    };

    /// Pick-up kind names: also the tag of each pick-up object and the key of its template.
    struct Features {
        static constexpr const char* FeatureBall = "FeatureBall";
        static constexpr const char* FeatureStar = "FeatureStar";
        static constexpr const char* FeatureGuard = "FeatureGuard";
        static constexpr const char* FeatureHorizontal = "FeatureHorizontal";
        static constexpr const char* FeatureVertical = "FeatureVertical";
        static constexpr const char* FeatureCross = "FeatureCross";
        static constexpr const char* FeatureMirror = "FeatureMirror";
        static constexpr const char* Circular = "Circular";  // a round brick shape, kept in this table
    };

    // ----------------------------------------------------------------------------- the instance
    /// The one live AG, created on first use on an object kept across scenes. While the app shuts
    /// down with no AG left (or with no engine), a detached AG stands in so that the constants and
    /// preferences stay reachable; it is never in a scene.
    [[nodiscard]] static AG& Instance();

    /** creation: in a build that is not a development build, switches debug log output off */
    void onCreate() override;
    /// What creation does to the log in a build that is or is not a development build: a players'
    /// build switches the information lines off unless KeepDebugLog (--dev) asks to keep them.
    static void applyLogPolicy(bool developmentBuild);

    [[nodiscard]] float getCameraHalfWidth() const;
    [[nodiscard]] int getRowCount() const;
    [[nodiscard]] int getColumnCount() const;

    /// The player's preferences, loaded when AG is created; the live copy for the whole run.
    Preferences pref;
    /// The settings window's values (volumes, sensitivity, motion, display, bindings), loaded with pref.
    PlayerSettings settings;
    /// Pixels from the screen bottom to the top edge of the game screen's bottom panel.
    float bottomPanelHeightInScreenCoordinate = 0.0f;
    /// Pixels from the screen bottom to the bottom edge of the game screen's top panel.
    float topPanelHeightInScreenCoordinate = 0.0f;

    // ----------------------------------------------------------------------------- class-wide state
    /// What AG keeps for one run of the game (rf::Run): two runs in one process keep their own.
    struct RunState {
        GAME_MODE gameMode = GAME_MODE::NORMAL_MODE;
        std::string dayFormat = "ddMMyyyy";
        std::string day;
        std::string dailyReturnScene;
        bool keepDebugLog = false;
        ModalNames modals;
    };
    /// The current run's (rf::Run::current()).
    [[nodiscard]] static RunState& run();

    // The class-wide names of the game forward to the current run's state.
    /// The mode of the game scene about to be played; keeps its last value.
    static GAME_MODE& GameMode() { return run().gameMode; }
    /// The daily level being played: the game scene's load argument, handed over by whoever loads
    /// the scene for a day (the fetch, the level editor, a replay); null when the scene got none.
    [[nodiscard]] static const GameSave* DailyGame();
    /// Day keys: two-digit day, two-digit month, four-digit year (5 March 2027 -> "05032027").
    static std::string& DayFormat() { return run().dayFormat; }
    /// The day key of the daily level being played; empty until a day is started.
    static std::string& Day() { return run().day; }
    /// Where a daily game goes when it ends or is left (the calendar, or home), while a level is
    /// tried from the editor: the editor's scene. Empty in a normal daily game.
    static std::string& DailyReturnScene() { return run().dailyReturnScene; }
    /// `usual`, or the editor's scene while a level is tried from it.
    [[nodiscard]] static std::string sceneAfterDaily(const char* usual) {
        return DailyReturnScene().empty() ? std::string(usual) : DailyReturnScene();
    }

    /// Keeps the debug log on in a build that is not a development build (the app's --dev switch).
    static bool& KeepDebugLog() { return run().keepDebugLog; }
};

}  // namespace rowfall
