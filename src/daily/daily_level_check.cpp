/*
 * Judges a level text by reading it with the game's own reader and then comparing its row counts
 * with the cells that were kept. CheckDailyLevel gathers the report, the row and brick totals and
 * the notes; describe turns them into a full text and firstProblem into a single line. A refused
 * level has a reason in the report and no level, so both look at the refusal first.
 */
#include "daily/daily_level_check.h"

#include <cstdio>

#include "foundation/ag.h"

namespace rowfall {

namespace {

std::string describeCell(const DailyLevelReport::Dropped& d) {
    return "cell " + std::to_string(d.index) + " (" + d.cell.entity + " " + d.cell.type + " at row " +
           std::to_string(d.cell.row) + ", column " + std::to_string(d.cell.column) + ", counter " +
           std::to_string(d.cell.score) + "): " + d.why;
}

// Makes the plural by adding an "s", so `what` must be a noun that allows it: "0 rows", "1 row",
// "2 rows".
std::string counted(std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

}  // namespace

DailyLevelCheck CheckDailyLevel(std::string_view text) {
    DailyLevelCheck check;
    // Tested before parsing: the game would not download such a text, so its contents do not
    // matter.
    if (text.size() > kMaxDailyLevelBytes) {
        check.report.refused =
            "larger than " + std::to_string(kMaxDailyLevelBytes) + " bytes, more than the game downloads";
        return check;
    }
    check.level = ReadDailyLevel(text, nullptr, &check.report);
    if (!check.level) return check;
    const GameSave& l = *check.level;
    for (std::size_t i = 0; i < l.cells.size(); ++i) {
        // Counts runs of equal labels, not different labels: cells labelled 0, 0, 1, 0 make three
        // rows. Dropped cells are already gone, so a row that lost all its cells is not counted.
        if (i == 0 || l.cells[i].row != l.cells[i - 1].row) ++check.rows;
        if (l.cells[i].entity == AG::Entity::Target) check.brickPoints += l.cells[i].score;
    }
    const std::string total = "totalRowCount " + std::to_string(l.totalRowCount) + " but the cells hold " +
                              counted(std::size_t(check.rows), "row");
    if (l.cells.empty()) check.notes.push_back("no cells: nothing to break");
    if (check.rows < l.totalRowCount)
        check.notes.push_back(total + ": the rows-left label drops to 0 after the last row");
    // With totalRowCount 8 and 10 rows of cells, the note says the level can be won before its
    // last 2 rows come in.
    if (check.rows > l.totalRowCount)
        check.notes.push_back(total + ": the level can be won before its last " +
                              counted(std::size_t(check.rows - l.totalRowCount), "row") + " come in");
    if (l.initialSpawnRowCount > check.rows)
        check.notes.push_back("initialSpawnRowCount " + std::to_string(l.initialSpawnRowCount) + " is above the " +
                              counted(std::size_t(check.rows), "row") + " of the cells");
    return check;
}

double DailyLevelCheck::difficulty() const {
    // Covers a refused level and keeps the division below from meeting a ball count of 0.
    if (!level || level->ballCount < 1) return 0.0;
    // Brick points per ball, in floating point so the fraction survives: 90 points over 60 balls
    // give 1.5, not 1.
    return static_cast<double>(brickPoints) / level->ballCount;
}

std::string DailyLevelCheck::describe() const {
    // Must return here: the lines below read `level`, which is empty after a refusal.
    if (!report.refused.empty()) return "refused: " + report.refused + "\n";
    std::string out;
    if (fine()) out = "fine";
    if (!report.dropped.empty()) out += counted(report.dropped.size(), "cell") + " dropped";
    if (!report.clamped.empty())
        out += (out.empty() ? "" : ", ") + counted(report.clamped.size(), "number") + " changed";
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.1f", difficulty());
    out += ": " + counted(std::size_t(rows), "row") + " (" + std::to_string(level->initialSpawnRowCount) +
           " at the start, " + std::to_string(level->totalRowCount) + " in all), " +
           counted(std::size_t(level->ballCount), "ball") + ", " + counted(level->cells.size(), "cell") +
           ", difficulty " + figure + " (" + std::to_string(brickPoints) + " brick points over " +
           counted(std::size_t(level->ballCount), "ball") + ")\n";
    for (const auto& d : report.dropped) out += "  " + describeCell(d) + "\n";
    for (const auto& c : report.clamped) out += "  " + c + "\n";
    for (const auto& n : notes) out += "  note: " + n + "\n";
    return out;
}

// Gives the gravest finding only: a refusal, then dropped cells, then changed numbers. Notes are
// left out, so a level that has nothing but notes yields an empty string.
std::string DailyLevelCheck::firstProblem() const {
    if (!report.refused.empty()) return "Refused: " + report.refused;
    if (!report.dropped.empty())
        return counted(report.dropped.size(), "cell") +
               " would be dropped; first: " + describeCell(report.dropped.front());
    if (!report.clamped.empty()) return "Out of range: " + report.clamped.front();
    return {};
}

}  // namespace rowfall
