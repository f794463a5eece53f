/*
 * Turns pointer strokes and key presses into edits of one level draft and redraws the board,
 * palette and figures from it. The draft, the scroll, the choices and the status line live in the
 * session, not in the script, so they outlast the scene being rebuilt after a test play. A frame
 * handles the stroke first, then the keys, then refresh(), which needs a draft to be present;
 * draft() loads one on first use. Save() and Play() put the draft through the same check before
 * acting. Play() swaps the data root for a throwaway one, and endTrial() swaps it back when the
 * scene is created again.
 */
#include "daily/level_editor.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "content/palette.h"
#include "foundation/ag.h"
#include "platform/core/date.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/sprites.h"
#include "platform/scene/engine.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"
#include "platform/ui/ui.h"

namespace rowfall {

namespace pal = ui_palette;

namespace {

// For a brick, refresh() takes just the picture from here and works out the colour from the
// counter; the other kinds use both.
struct KindLook {
    rf::SpriteShape picture;
    rf::Color colour;
};

/// The pictures and colours the game scene gives each kind, so a level looks here as it plays.
KindLook lookOf(const std::string& type) {
    static const std::pair<const char*, KindLook> looks[] = {
        {AG::Hazards::Square, {rf::SpriteShape::RoundedSquare, pal::kViolet}},
        {AG::Features::Circular, {rf::SpriteShape::Circle, pal::kViolet}},
        {AG::Hazards::Triangle, {rf::SpriteShape::Triangle, pal::kViolet}},
        {AG::Hazards::LTriangle, {rf::SpriteShape::RightTriangleBL, pal::kViolet}},
        {AG::Hazards::RTriangle, {rf::SpriteShape::RightTriangleBR, pal::kViolet}},
        {AG::Hazards::LTTriangle, {rf::SpriteShape::RightTriangleTL, pal::kViolet}},
        {AG::Hazards::RTTriangle, {rf::SpriteShape::RightTriangleTR, pal::kViolet}},
        {AG::Features::FeatureBall, {rf::SpriteShape::Ring, pal::kText}},
        {AG::Features::FeatureStar, {rf::SpriteShape::Star, pal::kYellow}},
        {AG::Features::FeatureGuard, {rf::SpriteShape::Shield, pal::kBlue}},
        {AG::Features::FeatureHorizontal, {rf::SpriteShape::LineHorizontal, pal::kOrange}},
        {AG::Features::FeatureVertical, {rf::SpriteShape::LineVertical, pal::kOrange}},
        {AG::Features::FeatureCross, {rf::SpriteShape::LineCross, pal::kOrange}},
        {AG::Features::FeatureMirror, {rf::SpriteShape::Mirror, pal::kViolet}},
    };
    for (const auto& [name, look] : looks)
        if (type == name) return look;
    // A kind missing from the table is still drawn, as a plain square in the track colour, so a
    // new kind needs a row above to have a look of its own.
    return {rf::SpriteShape::Square, pal::kTrack};
}

/// Bricks darken from pink to violet as their counters grow, so a hard spot shows at a glance.
rf::Color brickColour(int counter, int highest) {
    // Places the counter on a scale from 1 to the highest in the level: with a highest of 21, a
    // counter of 11 gives 10 / 20 = 0.5, halfway between the two colours. A highest of 1 would
    // divide by zero, so t is then 0 and the brick is pink.
    const float t = highest > 1 ? std::clamp(float(counter - 1) / float(highest - 1), 0.0f, 1.0f) : 0.0f;
    const rf::Color a = pal::kPink, b = pal::kViolet;
    return rf::Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

}  // namespace

LevelEditorSession& LevelEditorSession::current() { return rf::Run::current().get<LevelEditorSession>(); }

// Resets the session by assigning a fresh one, so a field added later starts at its default too.
// Three values are carried across: the levels folder, which is not tied to one file, and the two
// roots, which endTrial() needs to undo a test play still under way. Both parameters are taken by
// value, so they stay intact even if the caller passes in the session's own fields.
void LevelEditorSession::open(std::filesystem::path file, std::string backScene) {
    LevelEditorSession& s = current();
    const std::optional<std::filesystem::path> realRoot = s.realRoot;
    const std::filesystem::path trialRoot = s.trialRoot;
    const std::filesystem::path levelsFolder = s.levelsFolder;
    s = LevelEditorSession{};
    s.realRoot = realRoot;
    s.trialRoot = trialRoot;
    s.levelsFolder = levelsFolder;
    s.file = std::move(file);
    s.backScene = std::move(backScene);
}

LevelDraft& LevelEditor::draft() {
    LevelEditorSession& s = LevelEditorSession::current();
    if (!s.draft) loadDraft();
    return *s.draft;
}

// Every path out of here leaves a draft in the session, a default one when there is nothing usable
// to open, because draft() dereferences it straight afterwards. The file on disk is only read; one
// that could not be opened stays as it is until Save() writes over it.
void LevelEditor::loadDraft() {
    LevelEditorSession& s = LevelEditorSession::current();
    std::error_code ec;
    if (s.file.empty()) {
        s.draft.emplace();
        say("No file: give one with --edit-level FILE", true);
        return;
    }
    if (!std::filesystem::exists(s.file, ec)) {
        s.draft.emplace();
        say("New level: " + s.file.filename().string() + " is made when you save", false);
        return;
    }
    std::string error = "cannot be read";
    std::optional<std::string> text;
    if (std::ifstream in{s.file, std::ios::binary}) {
        // Reads at most one byte past the limit: a file that is too long reaches the checker
        // longer than allowed instead of being cut to a length that fits, and memory use stays
        // bounded however large the file is.
        std::string bytes(kMaxDailyLevelBytes + 1, '\0');
        in.read(bytes.data(), std::streamsize(bytes.size()));
        bytes.resize(std::size_t(in.gcount()));
        // A file shorter than the buffer ends with the eof and fail bits set, which is the normal
        // case; the bad bit is the one that means reading itself went wrong.
        if (!in.bad()) text = std::move(bytes);
    }
    const DailyLevelCheck check = text ? CheckDailyLevel(*text) : DailyLevelCheck{};
    // Two failures meet here: no text means the file could not be opened or read and gets the
    // general wording, while text without a level carries the checker's own reason.
    if (!text || !check.level) {
        s.draft.emplace();
        say("Cannot read " + s.file.filename().string() + ": " + (text ? check.report.refused : error) +
                ". SAVE writes a new level over it",
            true);
        return;
    }
    // The draft is built from the level the checker returns, not from the raw text. Problems short
    // of a refusal do not stop the opening; the first of them goes to the status line.
    s.draft.emplace(*check.level);
    if (check.fine())
        say("Opened " + s.file.filename().string(), false);
    else
        say("Opened " + s.file.filename().string() + "; the game leaves out: " + check.firstProblem(), true);
}

void LevelEditor::onCreate() {
    // Comes first so that the real data root is back before anything else runs. After a test play
    // the session still holds the draft, so draft() loads nothing and the unsaved edits survive.
    endTrial();
    (void)draft();
    refresh();
}

// realRoot doubles as the mark of a test play: Play() sets it and this clears it, so an ordinary
// opening of the scene stops at the check below and no folder is deleted. The return scene is
// cleared either way.
void LevelEditor::endTrial() {
    LevelEditorSession& s = LevelEditorSession::current();
    AG::DailyReturnScene().clear();
    if (!s.realRoot) return;
    rf::files::setRoot(*s.realRoot);
    // Settings and preferences are renewed after the root is back; done any earlier, they would
    // work from the trial folder.
    rf::Settings::resetForRoot();
    AG::Instance().pref.Load();
    std::error_code ec;
    std::filesystem::remove_all(s.trialRoot, ec);
    s.realRoot.reset();
    say("Back from the test play; nothing of the game's own data changed", false);
}

// The text stays until the next call replaces it, and refresh() shows it in pink for a problem and
// green otherwise.
void LevelEditor::say(std::string text, bool problem) {
    LevelEditorSession& s = LevelEditorSession::current();
    s.status = std::move(text);
    s.statusIsProblem = problem;
    if (problem) rf::log::info("level editor: {}", s.status);
}

// Scales the point's offset in the board's rect to a place, so the rect has to cover exactly the
// visible rows and columns. On a board 600 high, a point 125 above the bottom gives 125 / 600 * 12
// = 2.5, so shown row 2; with a scroll of 4 that is level row 6. The clamps keep a point on the
// far edge, which would compute 12, in the last place.
std::optional<std::pair<int, int>> LevelEditor::placeAt(rf::Vec2 screenPx) const {
    const rf::SceneObject* board = Board.get();
    const rf::UiRect* rect = board ? board->get<rf::UiRect>() : nullptr;
    if (!rect) return std::nullopt;
    const rf::UiBox box = rect->screenRect();
    if (!box.contains(screenPx) || box.width() <= 0 || box.height() <= 0) return std::nullopt;
    const int column =
        std::clamp(int((screenPx.x - box.min.x) / box.width() * LevelDraft::kColumns), 0, LevelDraft::kColumns - 1);
    const int shown = std::clamp(int((screenPx.y - box.min.y) / box.height() * kVisibleRows), 0, kVisibleRows - 1);
    return std::pair{LevelEditorSession::current().scroll + shown, column};
}

void LevelEditor::onFrame() {
    rf::Input& in = rf::input();
    LevelEditorSession& s = LevelEditorSession::current();
    LevelDraft& d = draft();
    const bool pressed = in.pointerPressed() || in.secondaryPressed();
    const bool held = in.pointerHeld() || in.secondaryHeld();
    if (pressed) {
        // The press settles the whole stroke: where it starts and whether it paints or erases. A
        // press off the board leaves strokeFrom_ empty, so dragging onto the board afterwards does
        // nothing until the next press.
        strokeFrom_ = placeAt(in.pointerPosition());
        erasing_ = in.secondaryPressed();
        if (strokeFrom_) {
            d.beginStroke();
            s.selectedRow = strokeFrom_->first;
        }
    }
    if (strokeFrom_ && held) {
        // Each frame draws a line from the last place to the present one, so a fast drag that
        // skips places leaves no gap. Off the board nothing is drawn but the last place is kept,
        // so coming back joins the line up from there.
        if (const std::optional<std::pair<int, int>> to = placeAt(in.pointerPosition())) {
            const std::string& kind = LevelDraft::kinds()[std::size_t(s.kind)];
            if (erasing_)
                d.eraseLine(strokeFrom_->first, strokeFrom_->second, to->first, to->second);
            else
                d.paintLine(strokeFrom_->first, strokeFrom_->second, to->first, to->second, kind, s.counter);
            strokeFrom_ = to;
            s.selectedRow = to->first;
        }
    }
    if (strokeFrom_ && !held) {
        d.endStroke();
        strokeFrom_.reset();
    }

    // Keys wait until both buttons are up, so an undo, a row deletion or a scroll cannot land in
    // the middle of a stroke.
    if (!held) {
        if (in.keyPressed(rf::Key::Z)) Undo();
        if (in.keyPressed(rf::Key::Y)) Redo();
        if (in.keyPressed(rf::Key::C)) CopyRow();
        if (in.keyPressed(rf::Key::Delete) || in.keyPressed(rf::Key::Backspace)) DeleteRow();
        if (in.keyPressed(rf::Key::Up)) ScrollBy(1);
        if (in.keyPressed(rf::Key::Down)) ScrollBy(-1);
        if (in.keyPressed(rf::Key::PageUp)) ScrollBy(kVisibleRows);
        if (in.keyPressed(rf::Key::PageDown)) ScrollBy(-kVisibleRows);
        if (in.keyPressed(rf::Key::Left)) SelectKind(s.kind - 1);
        if (in.keyPressed(rf::Key::Right)) SelectKind(s.kind + 1);
        if (in.keyPressed(rf::Key::Plus)) ChangeCounter(1);
        if (in.keyPressed(rf::Key::Minus)) ChangeCounter(-1);
        if (in.keyPressed(rf::Key::S)) Save();
        if (in.keyPressed(rf::Key::Escape)) Back();
        if (in.keyPressed(rf::Key::P)) Play();  // last: it leaves the scene
    }
    refresh();
}

// Sets the widgets from the session and the draft without tracking what changed, so the editing
// methods need not touch the screen. It reads the draft without loading one; onCreate() and
// onFrame() go through draft() first.
void LevelEditor::refresh() {
    LevelEditorSession& s = LevelEditorSession::current();
    const LevelDraft& d = *s.draft;
    // The whole level is searched, not just the rows in view, so a brick keeps its colour while
    // the board scrolls. Starting at 1 covers a level with no bricks.
    int highest = 1;
    for (int r = 0; r < d.rowCount(); ++r)
        for (const auto& c : d.row(r))
            if (c && LevelDraft::isBrick(c->type)) highest = std::max(highest, c->counter);
    for (int shown = 0; shown < kVisibleRows; ++shown) {
        const int r = s.scroll + shown;
        for (int c = 0; c < LevelDraft::kColumns; ++c) {
            // Places run row by row from the bottom: with ten columns, shown row 2 and column 3
            // give 2 * 10 + 3 = 23. The size check below allows for fewer pictures or labels than
            // places.
            const std::size_t i = std::size_t(shown * LevelDraft::kColumns + c);
            if (i >= cellImages.size() || i >= cellLabels.size()) continue;
            const std::optional<LevelDraft::Cell>& cell = d.at(r, c);
            if (!cell) {
                cellImages[i]->sprite = rf::SpriteId(rf::SpriteShape::RoundedSquare);
                // The rows on the board at the start stand out; rows beyond the level fade.
                cellImages[i]->color = r < d.initialRows() ? pal::kPanelRaised.withAlpha(0.55f)
                                       : r < d.totalRows() ? pal::kPanel
                                                           : pal::kPanel.withAlpha(0.35f);
                cellLabels[i]->text.clear();
                continue;
            }
            const KindLook look = lookOf(cell->type);
            const bool brick = LevelDraft::isBrick(cell->type);
            cellImages[i]->sprite = rf::SpriteId(look.picture);
            cellImages[i]->color = brick ? brickColour(cell->counter, highest) : look.colour;
            cellLabels[i]->text = brick ? std::to_string(cell->counter) : "";
        }
        if (std::size_t(shown) < rowNumbers.size()) {
            rowNumbers[std::size_t(shown)]->text = std::to_string(r + 1);
            rowNumbers[std::size_t(shown)]->color = r < d.totalRows() ? pal::kTextMuted : pal::kTrack;
        }
        if (std::size_t(shown) < rowBands.size())
            rowBands[std::size_t(shown)]->color =
                r == s.selectedRow ? pal::kViolet.withAlpha(0.22f) : rf::Color{0, 0, 0, 0};
    }
    // Frames are matched to kinds by position, so the scene has to fill them in the order of
    // LevelDraft::kinds().
    for (std::size_t i = 0; i < paletteFrames.size(); ++i)
        paletteFrames[i]->color = int(i) == s.kind ? pal::kGreen : pal::kPanelRaised;
    if (counterText) counterText->text = std::to_string(s.counter);
    if (ballsText) ballsText->text = std::to_string(d.ballCount());
    if (initialText) initialText->text = std::to_string(d.initialRows());
    if (totalText) totalText->text = std::to_string(d.totalRows());
    if (fileText) fileText->text = s.file.empty() ? "(no file)" : s.file.filename().string();
    if (statusText) {
        statusText->text = s.status;
        statusText->color = s.statusIsProblem ? pal::kPink : pal::kGreen;
    }
    // Counts the rows holding at least one cell, adds up the brick counters and divides that sum
    // by the balls. Three bricks of 20 with 30 balls give 60 / 30 = 2.0. A ball count of 0 is
    // taken as 1 to avoid dividing by zero.
    if (figuresText) {
        int rows = 0;
        std::int64_t points = 0;
        for (int r = 0; r < d.rowCount(); ++r) {
            bool any = false;
            for (const auto& c : d.row(r)) {
                if (!c) continue;
                any = true;
                if (LevelDraft::isBrick(c->type)) points += c->counter;
            }
            rows += any ? 1 : 0;
        }
        char difficulty[32];
        std::snprintf(difficulty, sizeof difficulty, "%.1f", double(points) / std::max(d.ballCount(), 1));
        figuresText->text = "Rows " + std::to_string(rows) + "   Points " + std::to_string(points) + "   Difficulty " +
                            difficulty + "   Showing " + std::to_string(s.scroll + 1) + "-" +
                            std::to_string(s.scroll + kVisibleRows);
    }
}

void LevelEditor::Undo() {
    if (!draft().undo()) say("Nothing to undo", false);
}

void LevelEditor::Redo() {
    if (!draft().redo()) say("Nothing to redo", false);
}

void LevelEditor::CopyRow() {
    LevelEditorSession& s = LevelEditorSession::current();
    // ScrollBy() lets the chosen row run up to kMaxRows - 1, past the rows the draft holds, and
    // there is nothing to copy there.
    if (s.selectedRow >= draft().rowCount()) return;
    draft().duplicateRow(s.selectedRow);
    say("Row " + std::to_string(s.selectedRow + 1) + " copied above itself", false);
    // The selection moves up to the copy, so copying again carries on upward from there.
    ++s.selectedRow;
}

void LevelEditor::DeleteRow() {
    LevelEditorSession& s = LevelEditorSession::current();
    draft().deleteRow(s.selectedRow);
    s.selectedRow = std::min(s.selectedRow, draft().rowCount() - 1);
}

void LevelEditor::ScrollBy(int rows) {
    LevelEditorSession& s = LevelEditorSession::current();
    s.selectedRow = std::clamp(s.selectedRow + rows, 0, LevelDraft::kMaxRows - 1);
    // Keep the chosen row in view, and never scroll below the first row.
    if (s.selectedRow < s.scroll) s.scroll = s.selectedRow;
    // Scrolls just far enough to make the chosen row the top one shown: from scroll 0, moving from
    // row 11 to row 12 gives 12 - 12 + 1 = 1, so rows 1 to 12 show.
    if (s.selectedRow >= s.scroll + kVisibleRows) s.scroll = s.selectedRow - kVisibleRows + 1;
    s.scroll = std::clamp(s.scroll, 0, LevelDraft::kMaxRows - kVisibleRows);
}

void LevelEditor::SelectKind(int index) {
    const int n = int(LevelDraft::kinds().size());
    // Wraps round at both ends. In C++ a negative number keeps its sign under %, hence the added
    // n: with five kinds, -1 gives (-1 + 5) % 5 = 4, the last one.
    LevelEditorSession::current().kind = ((index % n) + n) % n;
}

void LevelEditor::ChangeCounter(int by) {
    int& c = LevelEditorSession::current().counter;
    c = std::clamp(c + by, 1, LevelDraft::kMaxCounter);
}

void LevelEditor::ChangeBalls(int by) { draft().setBallCount(draft().ballCount() + by); }
void LevelEditor::ChangeInitialRows(int by) { draft().setInitialRows(draft().initialRows() + by); }
void LevelEditor::ChangeTotalRows(int by) { draft().setTotalRows(draft().totalRows() + by); }

namespace {
/// What keeps a level from being saved or played: the checker's refusals, drops and changes, and
/// what would make it play wrong though the game takes it.
std::string whatIsWrong(const DailyLevelCheck& check) {
    // An empty result means go ahead. The order matters: the level is read only once it is known
    // to be there. As an example of the last rule, cells in 8 rows with 5 rows in all are turned
    // down.
    if (!check.fine()) return check.firstProblem();
    if (!check.level || check.level->cells.empty()) return "The level is empty: paint a row first";
    if (check.rows > check.level->totalRowCount)
        return "Rows in all is " + std::to_string(check.level->totalRowCount) + " but " + std::to_string(check.rows) +
               " rows hold cells: the level could be won before they all come in";
    return {};
}
}  // namespace

void LevelEditor::Save() {
    LevelEditorSession& s = LevelEditorSession::current();
    // Nothing is written until this check passes, so a level with problems leaves the file on disk
    // as it was.
    const DailyLevelCheck check = draft().check();
    if (const std::string wrong = whatIsWrong(check); !wrong.empty()) {
        say("Not saved: " + wrong, true);
        return;
    }
    if (s.file.empty()) {
        say("Not saved: no file (start with --edit-level FILE)", true);
        return;
    }
    std::string error;
    if (!rf::files::writeFileAtomically(s.file, draft().toText(), error)) {
        say("Not saved: " + error, true);
        return;
    }
    char difficulty[32];
    std::snprintf(difficulty, sizeof difficulty, "%.1f", check.difficulty());
    say("Saved " + s.file.filename().string() + ": " + std::to_string(check.rows) + " rows, difficulty " + difficulty,
        false);
}

void LevelEditor::Play() {
    LevelEditorSession& s = LevelEditorSession::current();
    const DailyLevelCheck check = draft().check();
    if (const std::string wrong = whatIsWrong(check); !wrong.empty()) {
        say("Cannot play: " + wrong, true);
        return;
    }
    // The test play writes what a daily game writes (the day's result, stars, settings) into a
    // throwaway folder; the editor puts the real one back when the game returns here.
    std::error_code ec;
    // The process id keeps two editors running at once out of each other's folder. What an earlier
    // trial left there is cleared before the folder is made again.
    s.trialRoot = std::filesystem::temp_directory_path() / ("rowfall-level-trial-" + std::to_string(::getpid()));
    std::filesystem::remove_all(s.trialRoot, ec);
    std::filesystem::create_directories(s.trialRoot, ec);
    // Stopping here leaves nothing to undo: the root is still the real one and realRoot has not
    // been set.
    if (ec) {
        say("Cannot play: no room for a test play (" + ec.message() + ")", true);
        return;
    }
    // The real root has to be noted before setRoot() replaces it, as endTrial() has no other
    // record of it.
    s.realRoot = rf::files::root();
    rf::files::setRoot(s.trialRoot);
    rf::Settings::resetForRoot();
    AG::GameMode() = AG::GAME_MODE::DAILY_CHALLANGE_MODE;
    const std::string stem = s.file.filename().string();
    // A file name that parses as a date is played as that day, any other as today.
    AG::Day() = rf::Date::parse(stem) ? stem : rf::Date::now().format(AG::DayFormat());
    AG::DailyReturnScene() = AG::Scenes::LevelEditor;
    // The checked level travels as the scene's argument and not through the file, so edits can be
    // tried before they are saved.
    engine().loadScene(AG::Scenes::Start, *check.level);
}

// Leaves without saving or asking; the draft stays in the session until open() resets it.
void LevelEditor::Back() {
    const std::string& back = LevelEditorSession::current().backScene;
    engine().loadScene(back.empty() ? std::string(AG::Scenes::Launcher) : back);
}

void LevelEditor::report(rf::StateReport& r) const {
    const LevelEditorSession& s = LevelEditorSession::current();
    nlohmann::json& o = r.root["editor"];
    o["file"] = s.file.string();
    o["status"] = s.status;
    o["kind"] = LevelDraft::kinds()[std::size_t(s.kind)];
    o["counter"] = s.counter;
    o["scroll"] = s.scroll;
    o["selectedRow"] = s.selectedRow;
    // This method is const and cannot call draft(), which might load a file, so without a draft
    // these fields are left out.
    if (s.draft) {
        o["rows"] = s.draft->rowCount();
        o["ballCount"] = s.draft->ballCount();
        o["initialRows"] = s.draft->initialRows();
        o["totalRows"] = s.draft->totalRows();
        o["cells"] = s.draft->toGameSave().cells.size();
    }
}

}  // namespace rowfall
