#pragma once
// DailyChallengeGenerator: writes daily levels, one GameSave file per day, in the format the level
// server publishes and the daily game plays. The game never calls it; `rowfall --generate-days`
// and the `rowfall-levels generate` tool do.
//
// Every level: 100 balls, 5 rows on the board at the start, 35 rows in all, stored at board rows
// 6 to 40. A row holds a ball pick-up, four square bricks and at most one more pick-up, at random
// columns of the 10-wide board; counters run from 100 (first row) to 134, doubled on the second and
// fourth brick of every fifth level.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/feature_selection.h"
#include "content/hazard_selection.h"
#include "foundation/ag.h"
#include "foundation/board_records.h"
#include "platform/scene/object.h"

namespace rowfall {

struct Item;

class DailyChallengeGenerator : public rf::Script<DailyChallengeGenerator> {
  public:
    static constexpr const char* kDaysFolder = "days";
    static constexpr int kYear = 2020;

    // --- working state of the level being built
    GameSave game;
    std::optional<HazardSelection> hazardSelection;
    std::optional<FeatureSelection> featureSelection;
    int levelTargetCount = 0;
    int hazardCount = 4;
    int currentLevel = 0;
    int levelTotalTargetScore = 0;
    int featureCount = 1;
    std::vector<int> indexes;
    int slotSize = 0;
    std::vector<std::vector<CellData>> matrix;
    int rowCount = 0;
    int columnCount = AG::CONF::DailyChallenge::COLUMN_COUNT;
    int spawnRowCount = 1;
    int targetStartIndex = 7;

    /// Writes the 366 levels of 2020 into "days/" of the data folder (created if missing).
    /// False if a file could not be written.
    bool GenerateAll();
    /// Writes one level per day of `year` as "<folder>/<ddMMyyyy>" ("" for the data folder itself).
    /// False if a file could not be written.
    bool GenerateYear(int year, std::string_view folder);
    /// A fresh level (100 balls, 5 initial rows, 35 rows) at level 100, saved under `filename`.
    bool GenerateOneGame(const std::string& filename);
    /// Builds the level of `game` and saves it under `filename`.
    bool Generate(const std::string& filename);
    /// Builds the level of `game` from `currentLevel` on, without saving it.
    void Build();
    /// The level as the file store writes it (Utility::ToJson), byte for byte.
    [[nodiscard]] static std::string LevelText(const GameSave& level);

    /// Frees the 10 cells of board row `start` - 1.
    void planTargetLocater(int start);
    /// A random free cell of the planned row, drawn without replacement; (-1, -1) if none is left.
    [[nodiscard]] Slot getAvailableCell();
    /// Fills one row.
    void SpawnWaves();
    /// Places `cell` in a free cell of the planned row and appends it to the level.
    CellData InitAndAddTemplate(CellData cell);
    /// A pick-up of kind `feature`.
    CellData InitAndAddTemplate(const std::string& feature);
    /// A brick of the entry's shape, counter 0 (the caller sets it).
    CellData InitAndAddTemplate(const Item& target);
    /// Loads the calendar scene.
    void OpenDailyChallenge();
};

}  // namespace rowfall
