#pragma once
// GM: the game manager of the game scene. It owns the board grid, the player's balls and the ball
// pool, the score, the run state and the heads-up labels, and drives the round cycle: wait for an
// aim, fire the volley one ball after another, count the balls back in, then end the round by adding
// a row and sliding the board down. The two game modes derive from it.
//
// Sections: the heads-up labels, the game manager's public fields (round cycle, grid, mode,
// pick-ups), its eight mode operations, the round cycle, the grid, pick-ups and boosters, saving,
// engine hooks; then the fields the modes share and the game manager's own (its scene partners,
// the shot, the board grid, whose rules are the Board's).
// The operations are spread by concept over gm.cpp, gm_volley.cpp, gm_grid.cpp, brick_hit.cpp,
// gm_boosters.cpp and gm_saving.cpp (gm.cpp lists them).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ag.h"
#include "foundation/board_records.h"
#include "foundation/object_pool.h"
#include "platform/core/math.h"
#include "platform/render/sprites.h"
#include "platform/scene/engine.h"
#include "platform/tween/tween.h"
#include "round/board.h"
#include "round/round_interfaces.h"
#include "round/shot.h"

namespace rf {
class UiLabel;
class UiButton;
class TextRenderer;
}  // namespace rf

namespace rowfall {

class Ball;
class Target;
class MoveBall;
class MyResources;
class FeatureCross;
class FeatureGuard;
class FeatureMirror;

/// Holds the references to the heads-up labels; found on the object tagged "GUIObject".
class GUIObjects : public rf::Script<GUIObjects> {
  public:
    rf::Ref<rf::UiLabel> scoreText;             // the current score or level
    rf::Ref<rf::UiLabel> maxScoreText;          // the best value or the rows left
    rf::Ref<rf::UiLabel> starText;              // the star count
    rf::Ref<rf::SceneObject> BallCounter;       // a world object that follows the launch point
    rf::Ref<rf::TextRenderer> BallCounterText;  // on BallCounter (world text, so it follows the ball)
};

/// A grid cell's object stands until it is removed or destroyed (destroying takes effect at the
/// end of the frame; the grid forgets it at once).
struct LiveSceneObject {
    bool operator()(const rf::Ref<rf::SceneObject>& ref) const {
        const rf::SceneObject* o = ref.get();
        return o && !o->destroyed();
    }
};

class GM : public rf::Component {
  public:
    GM();
    ~GM() override;
    GM(const GM&) = delete;
    GM& operator=(const GM&) = delete;

    // ----------------------------------------------------------------- the live game manager
    /// The live game manager, or null. A game manager whose object was removed does not count.
    [[nodiscard]] static GM* getInstance();
    /// The live game manager's spare balls (its ballPool()), or null.
    [[nodiscard]] static ObjectPool<Ball>* BallPool();

    // ----------------------------------------------------------------- what belongs to this game
    /// A copy of `templateObject` at `at` that belongs to this game: its ball, brick or mirror
    /// script holds this game manager before its creation hook runs. Every ball, brick and pick-up
    /// of a game is made here: by the grid, by the pool, and by tests and tools that build a board.
    rf::SceneObject& make(const rf::SceneObject& templateObject, rf::Vec3 at, float rotation = 0.0f);
    /// Makes an object built before this game manager (the scene's own ball) belong to this game.
    void adopt(rf::SceneObject& object);
    /// This game's spare balls, made by make() from the catalogue's ball template when the game
    /// manager is created; null when the catalogue has none.
    [[nodiscard]] ObjectPool<Ball>* ballPool() const { return ballPool_.get(); }
    /// A new pool of this game's balls made from `ballTemplate` at `position` (50 at once).
    void makeBallPool(rf::SceneObject& ballTemplate, rf::Vec3 position);

    // ----------------------------------------------------------------- round cycle fields
    // Public are the fields that other scripts, the bot, the benchmarks or the tests read or set;
    // the scene partners and the rest are the game manager's own (protected where a mode needs them).
    GameState state = GameState::PAUSE;
    int score = 0;
    int maxScore = 0;
    rf::Vec3 firstBallPosition{};
    std::vector<rf::Ref<Ball>> balls;
    std::vector<rf::Ref<Ball>> newBalls;
    std::vector<rf::Ref<Ball>> smallBalls;
    int activeBallCount = 0;
    int collectedBallCount = 0;
    bool isFireFinished = true;
    bool isCurrentRoundFinished = true;
    rf::SpriteId selectedSprite{};
    /// The volley's direction and ball speed (the speed changes through setBallSpeed).
    [[nodiscard]] const Shot& shot() const { return shot_; }

    // ----------------------------------------------------------------- grid fields
    /// The board's cells hold handles to the bricks and pick-ups standing in them.
    using Grid = Board<rf::Ref<rf::SceneObject>, LiveSceneObject>;
    /// The board grid (built in the first frame; 0 x 0 before), for readers that want its rules.
    [[nodiscard]] const Grid& board() const { return board_; }
    [[nodiscard]] int rowCount() const { return board_.rowCount(); }
    [[nodiscard]] int columnCount() const { return board_.columnCount(); }
    /// matrix()[row][column]: the object put in that cell; objectAt() knows which ones are gone.
    [[nodiscard]] const Grid::Matrix& matrix() const { return board_.matrix(); }
    /// The free cells of the row being filled (row * columnCount + column); the first slotSize are free.
    [[nodiscard]] const std::vector<int>& indexes() const { return board_.indexes(); }
    [[nodiscard]] int slotSize() const { return board_.slotSize(); }
    std::vector<rf::Ref<rowfall::FeatureCross>> featureCrosses;
    std::vector<rf::Ref<rowfall::FeatureGuard>> featureGuards;
    std::vector<rf::Ref<rowfall::FeatureMirror>> featureMirros;
    /// Bricks already built in the row being built from records (initiateOneCell).
    int rowTargetCount = 0;

    // ----------------------------------------------------------------- mode fields
    int currentLevel = 0;
    int currentCheckPoint = 0;
    int levelTargetCount = 0;
    int levelTotalTargetScore = 0;
    int hazardCount = 2;
    bool IsContinueRewardAdWatched = false;

    // ----------------------------------------------------------------- the eight mode operations
    virtual void ShowRestart() = 0;
    virtual void GameOver() = 0;
    virtual void ConfigureGame() = 0;
    virtual void injectNewRound() = 0;
    virtual void UpdateScore() = 0;
    virtual void UpdateBestText() = 0;
    virtual void OnTargetKill() = 0;
    virtual void LoadGame() = 0;

    // ----------------------------------------------------------------- round cycle
    /// Starts the volley along `direction` (the aim's) if the round and the last volley are over;
    /// otherwise refused, and the shot keeps its direction.
    void Fire(rf::Vec2 direction);
    /// The same along the last direction.
    void Fire();
    /// A ball landed: the first one back sets the launch point, the others glide to it.
    void touchToBottomWall(Ball& ball);
    /// Counts a ball in (once per round); the last one ends the round.
    void CollectedBall(Ball& ball);
    /// The launch-point drag: every waiting ball and the ball counter go to `position`.
    void MoveBall(rf::Vec3 position);
    /// Calls every ball back: waiting balls count at once, flying ones drop and glide home.
    void CollectBalls();
    /// Ball speed + 10, kept within 15..35.
    void AcceleratorClicked();
    /// The volley's speed (shot.speed) from now on: the balls in flight, mirror-split ones too,
    /// take it at once and keep their direction; balls launched later leave at it.
    void setBallSpeed(float speed);
    void ShowAccelerator();
    void HideAccelerator();
    void SlowDownGame();
    /// A pool ball joins newBalls: it fires from the next volley on.
    void AddNewBall();
    void AddScore(int point);
    void HandleMaxScore();
    void showBallCount();
    /// Time scale 0 and PAUSE; a game that is over stays GAMEOVER.
    void PauseGame();
    /// Time scale 1 and RUNNING; a game that is over stays over (at its game-over time scale).
    void ResumeGame();
    void OpenPauseModal();
    void RestartGame();
    void MoveToHomeScene();
    /// Destroys the game manager's object and clears the instance.
    void destroy();
    [[nodiscard]] bool isDailyChallengeGameMode() const;
    [[nodiscard]] bool isNormalGameMode() const;
    [[nodiscard]] int getCurrentLevel() const { return currentLevel; }
    void setDefaultBallPositionY(float y) { defaultBallPositionY = y; }
    [[nodiscard]] float getDefaultBallPositionY() const { return defaultBallPositionY; }
    void activeBallIncrement() { ++activeBallCount; }
    void collectedBallIncrement() { ++collectedBallCount; }
    void QuitGame();
    void FreeStars();
    void ToggleSound();
    void ToggleMusic();
    void AllBallsCollected();
    /// The end of a round: level + 1, the next row, the advance (not while GAMEOVER), then
    /// onRoundFinished.
    void currentRoundFinished();
    /// A round ended and the board has its new row and its new places; the mode may keep it.
    virtual void onRoundFinished() {}
    void MergeBallsIntoFirstOne();
    void MergeBallsIntoFirstOneEnsure();

    // ----------------------------------------------------------------- grid
    /// The free-cell list holds every cell of row `targetStartIndex`.
    void planTargetLocater(int targetStartIndex);
    /// A random free cell of the planned row, drawn without replacement. With no free cell left
    /// (a caller broke the per-row limit) it logs an error and returns the cell (-1, -1).
    [[nodiscard]] Slot getAvailableCell();
    /// Builds one brick or pick-up from a board record. Records come from files: a cell outside the
    /// grid, a negative counter or an unknown kind is skipped with a log line, as is a cell that a
    /// live object already holds.
    void initiateOneCell(const CellData* cell, rf::Color targetColor);
    /// The advance: used pick-ups go, every object moves one row down (references at once, pictures
    /// in AG::CONF::SLIDE_BOXES_TIME).
    void moveAllOneStepForward();
    /// Kills every brick of the lowest row holding bricks; false (nothing changed) if there is none.
    bool LastRowClean();
    /// World position of the centre of a cell.
    [[nodiscard]] rf::Vec3 cellPosition(int row, int column) const;
    [[nodiscard]] bool isInsideGrid(int row, int column) const;
    /// The object in a cell, or null when the cell is empty, its object destroyed, or outside the grid.
    [[nodiscard]] rf::SceneObject* objectAt(int row, int column) const;
    /// Whether a cell's (live) object is a brick, for the board's row rules.
    [[nodiscard]] static bool isBrick(const rf::Ref<rf::SceneObject>& o);
    /// Removes a brick from the board, scores what it had left and tells the mode. `brick` is a
    /// live object or one destroyed this frame (its isKilled then refuses a second kill).
    void KillTarget(rf::SceneObject* brick);

    // ----------------------------------------------------------------- pick-ups and boosters
    // The pick-up handlers run from a ball's trigger report, after the physics step.
    /// One more ball from the next volley on; the pick-up goes.
    void FeatureAddBall(rf::SceneObject& feature);
    /// One star (saved at once); the pick-up goes.
    void FeatureAddStar(rf::SceneObject& feature);
    /// A line pick-up: its line flashes, and every brick of its row and/or column takes one hit.
    void FeatureCross(rf::SceneObject& feature);
    /// The pick-up's FeatureMirror splits the ball (once per ball and round).
    void FeatureMirror(Ball& ball, rf::SceneObject& feature);
    /// The pick-up's FeatureGuard arms the ball's guard (once per ball and round).
    void FeatureGuard(Ball& ball, rf::SceneObject& feature);
    /// A mirror's extra ball joins this volley; it goes back to the pool at the end of the round.
    void AddSmallBallList(Ball& ball);
    /// Register a placed pick-up for removal after use; null is ignored.
    void AddFeatureCross(rowfall::FeatureCross* c);
    void AddFeatureGuard(rowfall::FeatureGuard* g);
    void AddFeatureMirror(rowfall::FeatureMirror* m);
    /// The booster buttons: pause, then the purchase window (enough stars) or the free-stars one.
    void LastRowKiller();
    void HalfReducer();
    /// The purchase's OK: the booster acts and is charged only if a brick was there; resumes.
    void PerformLastRowKiller();
    void PerformHalfReducer();
    /// Adds `amount` (negative to spend) to the stars, shows and saves the balance at once.
    void updateStarCount(int amount);

    // ----------------------------------------------------------------- saving and continuing
    /// Writes the board as the grid sees it to the file "GameSave".
    void HomeSaveProgress();
    [[nodiscard]] CellData handleTarget(rf::SceneObject& brick);
    [[nodiscard]] CellData handleFeatures(rf::SceneObject& feature);
    /// The checkpoint list from the file "Checkpoint"; none if missing (or damaged: set aside).
    [[nodiscard]] std::optional<GameCheckpoint> LoadCheckpoint();
    /// Writes the checkpoint list; false (and a log line) when it could not be written.
    bool saveCheckpoint();
    void SaveCheckPoint();
    void PrepareNextRound();
    /// Rows of bricks a continue clears (LastRowClean calls).
    static constexpr int kContinueRowsCleared = 3;
    /// The game-over window's continue: 30 stars continue, fewer open the not-enough-stars window
    /// (the game-over window stays).
    void GameOverContinueClicked();
    /// Closes the game-over window, charges 30 stars, continues.
    void ContinueAfterGameOver();
    /// The reward of the continue video: the countdown window closes and no longer ends the game.
    void ContinueAfterGameOverFromAd();
    /// Clears up to three rows of bricks (and any brick that slid off the board) and resumes at
    /// full speed; a round that ended during the game over gives the aim back.
    void ContinueWithFeature();
    void NOOP();
    /// A won game (the daily level cleared) stays won: no continue and no closing window sets it
    /// running again.
    [[nodiscard]] virtual bool isWon() const { return false; }

    // ----------------------------------------------------------------- engine hooks
    /** creation: registers the instance, finds the catalogue, makes the ball pool, takes the
        launcher; the scene must create "ResourcesObject" first */
    void onCreate() override;
    /** first frame: finds the scene's partners, builds the grid, lets the mode fill the board,
        then resumes the game (RUNNING, time scale 1) */
    void onFirstFrame() override;
    /** after every frame's updates: consumes the aim's fire request */
    void onAfterFrame() override;
    /** clears the instance if it is this game manager */
    void onDestroy() override;
    /** the game state under "game" in the script driver's dump */
    void report(rf::StateReport& r) const override;

  protected:
    // ----------------------------------------------------------------- fields the modes share
    rf::Ref<GUIObjects> ui;
    rf::Ref<MyResources> resources;
    /// The scene's launcher, on the game manager's own object: the windows the game opens.
    rf::InterfaceRef<RoundWindows> gameAction;
    int featureCount = 1;
    GameCheckpoint gameCheckpoint;
    GameSave gameSave;

    /// An empty grid of `rowCount` x `columnCount` (the first frame's, from AG).
    void buildGrid(int rowCount, int columnCount) { board_ = Grid(rowCount, columnCount); }
    rf::Routine volley();
    /// Places a copy of `templateObject` in a cell: position, rotation, Cell, matrix entry.
    rf::SceneObject& placeInCell(rf::SceneObject& templateObject, int row, int column, float rotation);
    /// Shows the selected ball picture on a ball pick-up.
    void showSelectedSprite(rf::SceneObject& feature) const;
    static void setLabel(const rf::Ref<rf::UiLabel>& label, const std::string& text);
    /// The time scale of a game that is over (slow motion under the countdown, still under the
    /// game-over window); a window that closes over it gives this back instead of full speed.
    void setGameOverTimeScale(float scale);

  private:
    std::unique_ptr<ObjectPool<Ball>> ballPool_;
    /// The active ball of this game that stands in the scene, or else one that belongs to no game
    /// yet, which then becomes this game's.
    Ball* sceneBall();
    /// One booster of the shared purchase flow: its window, cost and action (gm_boosters.cpp).
    struct Booster;
    static const Booster kCleanLastRow;
    static const Booster kHalfBricks;
    /// Pause, then the purchase window (enough stars) or the free-stars one; resumes if neither opens.
    void offerBooster(const Booster& booster);
    /// The purchase's end: charged (with its sound) only if the booster found a brick; resumes.
    void chargeBooster(const Booster& booster, bool acted);
    /// Halves every brick's counter; false if the board has none.
    bool halveEveryBrick();
    struct Slide {
        rf::Ref<rf::SceneObject> object;
        rf::Vec3 to;
        rf::Tween tween;
    };
    /// Finishes the slides of the last advance at once (a round shorter than the slide).
    void completeSlides();
    /// Aim and drag shown, ball counter, collect hidden, boosters usable, speed and accelerator
    /// back: the state between rounds.
    void enterAimingState();
    /// Empties the grid cell that names `o` (by its Cell), if it still does.
    void forgetCell(const rf::SceneObject& o);
    /// Kills the live bricks that the grid does not hold (slid below row 0 at a game over).
    void removeBricksBelowTheBoard();
    void setBoostersInteractable(bool on);
    void setBallCounterText(const std::string& text);

    // ----------------------------------------------------------------- the game manager's own
    float defaultBallPositionY = 0.0f;
    bool isCollectBallsClicked = false;
    bool isStartAnimationShowed = false;
    /// The aim (the object tagged "Liner").
    rf::Ref<AimInput> drawLine;
    rf::Ref<rowfall::MoveBall> moveBall;
    rf::Ref<rf::UiButton> lastRowKiller;
    rf::Ref<rf::UiButton> halfReducer;
    rf::Ref<rf::SceneObject> circuitBreaker;
    rf::Ref<rf::SceneObject> accelerator;
    rf::Ref<AcceleratorSlide> acceleratorMove;
    rf::Ref<rf::SceneObject> targetSpawnPoint;
    Shot shot_;
    Grid board_;

    /// What the game manager keeps for one run (rf::Run): the live one and its pool.
    struct RunState;
    [[nodiscard]] static RunState& run();
    std::vector<Slide> slides_;
    CallId mergeCall_ = 0;
    /// A round ended while the game was over: its end (and the aim) waits for a continue.
    bool roundEndHeld_ = false;
    float gameOverTimeScale_ = 0.0f;
};

}  // namespace rowfall
