#pragma once
// LevelEditor: the "LevelEditor" scene's script. Edits one daily level file (a LevelDraft): the
// board ten places wide with its rows, scrolled through beyond what shows; a palette of every kind;
// the counter, the ball count, the rows at the start and in all; undo and redo; a row copied in
// place; PLAY tries the level in the daily game and comes back here; SAVE writes the file through
// the atomic write once the checker (the game's rules) finds nothing wrong, and says what is wrong
// otherwise.
//
// Mouse: the left button paints the chosen kind, the right button erases, a drag paints or erases
// the line it passes over (one undo step). Keys: Left / Right choose the kind, Plus / Minus the
// counter, Up / Down (PageUp / PageDown a board's worth) scroll and move the chosen row, C copies
// the chosen row above itself, Delete removes it, Z undoes, Y redoes, P plays, S saves, Escape
// goes back.
//
// A test play runs on a throwaway data folder, so nothing of the game's own (stars, history,
// settings) is touched by it.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "daily/level_draft.h"
#include "platform/scene/object.h"

namespace rf {
class UiImage;
class UiLabel;
}  // namespace rf

namespace rowfall {

/// What the editor keeps while the game scene plays its level (scenes are rebuilt on loading).
struct LevelEditorSession {
    std::filesystem::path file;
    std::optional<LevelDraft> draft;
    std::string backScene;  // where Escape goes; empty: home
    int kind = 0;
    int counter = 10;
    int scroll = 0;
    int selectedRow = 0;
    std::string status;
    bool statusIsProblem = false;
    // A test play under way: the data folder to go back to, and the throwaway one.
    std::optional<std::filesystem::path> realRoot;
    std::filesystem::path trialRoot;

    /// The folder of level files the calendar's E key edits (a day's file is named by its key).
    std::filesystem::path levelsFolder = "levels";

    /// The one session of the current run (rf::Run).
    static LevelEditorSession& current();
    /// Starts editing `file` (made when saved if missing); forgets any earlier draft.
    static void open(std::filesystem::path file, std::string backScene);
};

class LevelEditor : public rf::Script<LevelEditor> {
  public:
    static constexpr int kVisibleRows = 12;
    /// Set by the scene: the board panel (its rect maps the pointer to places), one picture and
    /// label per visible place (row-major from the bottom row), the row numbers at the left, the
    /// palette's frames, and the labels of the figures and the status line.
    rf::Ref<rf::SceneObject> Board;
    std::vector<rf::UiImage*> cellImages;
    std::vector<rf::UiLabel*> cellLabels;
    std::vector<rf::UiImage*> rowBands;
    std::vector<rf::UiLabel*> rowNumbers;
    std::vector<rf::UiImage*> paletteFrames;
    rf::UiLabel* counterText = nullptr;
    rf::UiLabel* ballsText = nullptr;
    rf::UiLabel* initialText = nullptr;
    rf::UiLabel* totalText = nullptr;
    rf::UiLabel* statusText = nullptr;
    rf::UiLabel* fileText = nullptr;
    rf::UiLabel* figuresText = nullptr;

    void onCreate() override;
    void onFrame() override;
    void report(rf::StateReport& r) const override;

    // Buttons and keys.
    void Undo();
    void Redo();
    void CopyRow();
    void DeleteRow();
    void ScrollBy(int rows);
    void SelectKind(int index);
    void ChangeCounter(int by);
    void ChangeBalls(int by);
    void ChangeInitialRows(int by);
    void ChangeTotalRows(int by);
    void Play();
    void Save();
    void Back();

    /// The place under a screen point, or none (row counted from the level's first row).
    [[nodiscard]] std::optional<std::pair<int, int>> placeAt(rf::Vec2 screenPx) const;
    [[nodiscard]] LevelDraft& draft();

  private:
    void loadDraft();
    void endTrial();
    void refresh();
    void say(std::string text, bool problem);

    std::optional<std::pair<int, int>> strokeFrom_;
    bool erasing_ = false;
};

}  // namespace rowfall
