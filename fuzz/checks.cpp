/*
 * Feeds arbitrary bytes to the game's loaders and tests what comes out. A check returns an empty
 * string when content and a short complaint otherwise; input that a loader refuses properly is no
 * failure. Accepted input has its ranges and duplicates tested, then is written and read again to
 * show that nothing shifts. The day history and ball stock loaders read from disk, so their checks
 * need setScratchFolder first, point the files root at that folder and empty it afterwards.
 * targets() names the checks, and runOrAbort turns a complaint into an abort.
 */
#include "fuzz/checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <utility>
#include <variant>

#include "app/replay_file.h"
#include "app/script.h"
#include "daily/daily_challenge_observer.h"
#include "daily/daily_level.h"
#include "daily/result_request.h"
#include "foundation/ag.h"
#include "foundation/board_records.h"
#include "foundation/preferences.h"
#include "foundation/utility.h"
#include "platform/core/date.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"
#include "shop/ball_stock.h"

namespace rowfall::fuzz {

namespace {

// The normal board; a daily board is 10 wide.
constexpr int kRows = 20;
constexpr int kColumns = 8;
constexpr int kDailyColumns = 10;
// Longest error line a loader may print for any input: echoed input is cut short.
constexpr std::size_t kMaxMessage = 400;

// Returns what is wrong with the message, or an empty string if nothing is. Line breaks count as
// control bytes, so a good message is a single line.
std::string badMessage(const std::string& message) {
    if (message.empty()) return "an empty error message";
    if (message.size() > kMaxMessage) return "an error message of " + std::to_string(message.size()) + " characters";
    for (char c : message)
        if (static_cast<unsigned char>(c) < 0x20)
            return "a control byte in the error message: " + message.substr(0, 80);
    return {};
}

// Sanitizes a copy and judges the result, leaving `read` as it was, so the caller can test one
// save against several board sizes.
std::string checkSanitized(const GameSave& read, int rowCount, int columnCount) {
    bool repaired = false;
    const GameSave safe = read.sanitized(rowCount, columnCount, GameSave::SharedPlace::Board, nullptr, &repaired);
    // The flag decides whether the file as it was is kept aside: it must say exactly that.
    if (repaired != (safe != read)) return "the repair flag does not tell whether anything changed";
    if (safe.ballCount < 1 || safe.ballCount > GameSave::kMaxBallCount) return "ball count out of range";
    for (int v : {safe.level, safe.initialSpawnRowCount, safe.totalRowCount})
        if (v < 0 || v > GameSave::kMaxLevel) return "level or row count out of range";
    if (safe.score && *safe.score < 0) return "a negative score kept";
    // Written as a negated <= so that NaN, which fails every comparison, is complained about too.
    // With 8 columns the limit is 4, with 10 it is 5.
    if (safe.launchX && !(std::abs(*safe.launchX) <= static_cast<float>(columnCount) / 2.0f))
        return "a launch point off the board kept";
    if (safe.cells.size() > read.cells.size()) return "sanitizing added cells";
    std::set<std::pair<int, int>> used;
    for (const CellData& c : safe.cells) {
        if (!c.defect(rowCount, columnCount).empty()) return "a kept cell has a defect: " + c.toString().substr(0, 80);
        if (!used.emplace(c.row, c.column).second) return "two kept cells share a place";
    }
    // The first test limits this to the normal board, where the grid holds 20 * 8 = 160 cells. It
    // also has to come first: for the daily level rowCount is the largest int, and the product
    // would overflow.
    if (rowCount < kRows + 1 && safe.cells.size() > static_cast<std::size_t>(rowCount * columnCount))
        return "more cells than the grid holds";
    // What is kept must write and read back unchanged.
    const std::optional<GameSave> again = Utility::FromJson<GameSave>(Utility::ToJson(safe));
    // The board read back is compared after another sanitizing, so one test covers both the round
    // trip and the rule that sanitizing a clean board changes nothing.
    if (!again) return "a sanitized board does not read back";
    if (again->sanitized(rowCount, columnCount) != safe) return "a sanitized board changes on a second pass";
    return {};
}

// Holds the one folder shared by the file-based checks. It is empty until setScratchFolder is
// called, which those checks test for.
std::filesystem::path& scratch() {
    static std::filesystem::path folder;
    return folder;
}

/// Empties the scratch folder after an input, so files set aside do not pile up.
struct ScratchCleaner {
    // As a destructor it runs on every return of a check, complaints included. The error_code
    // overloads keep a failed open or removal from throwing here, which would end the process.
    ~ScratchCleaner() {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(scratch(), ec)) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
};

}  // namespace

// The folder must be one that may be emptied: checkDayHistory and checkBallStock delete everything
// in it when they finish.
void setScratchFolder(std::filesystem::path folder) { scratch() = std::move(folder); }

// Two stages are judged: the store must parse the text or give a reason, and Preferences must then
// turn whatever it holds into usable values, reporting the rest in `problems`.
std::string checkSettings(std::string_view input) {
    rf::Settings store("fuzz-settings.json");
    std::string problem;
    if (!store.loadText(input, &problem)) return problem.empty() ? "refused without a reason" : "";
    std::vector<std::string> problems;
    const Preferences p(store, problems);
    if (p.StarCount < 0 || p.BestScore < 0 || p.BestLevel < 0) return "a negative count was read";
    // The bound leaves some slack: for a 2-byte input a name of up to 18 characters passes, so a
    // name that is not taken from the text is not a failure.
    if (p.selectedBall.size() > input.size() + 16) return "a ball name longer than the file";
    for (const std::string& line : problems)
        if (const std::string bad = badMessage(line); !bad.empty()) return bad;
    if (problems.empty()) {
        // Read cleanly: writing the values and reading them again gives the same values.
        rf::Settings copy("fuzz-settings.json");
        copy.setString(Preferences::SOUND_ON, p.isSoundOn ? "True" : "False");
        copy.setString(Preferences::MUSIC_ON, p.isMusicOn ? "True" : "False");
        copy.setString(Preferences::SELECTED_BALL, p.selectedBall);
        copy.setInt(Preferences::STAR_COUNT, p.StarCount);
        copy.setInt(Preferences::BEST_SCORE, p.BestScore);
        copy.setInt(Preferences::BEST_LEVEL, p.BestLevel);
        std::vector<std::string> none;
        const Preferences q(copy, none);
        // `none` must stay empty too: a value this code has just written may not raise a problem
        // when read.
        if (!none.empty() || q.StarCount != p.StarCount || q.BestScore != p.BestScore || q.BestLevel != p.BestLevel ||
            q.isSoundOn != p.isSoundOn || q.isMusicOn != p.isMusicOn || q.selectedBall != p.selectedBall)
            return "the values read do not survive a save";
    }
    return {};
}

// The text does not say which kind of board it is for, so the same save must come out sound for
// both.
std::string checkGameSave(std::string_view input) {
    std::string problem;
    const std::optional<GameSave> read = Utility::FromJson<GameSave>(input, &problem);
    if (!read) return problem.empty() ? "refused without a reason" : "";
    if (std::string bad = checkSanitized(*read, kRows, kColumns); !bad.empty()) return "normal board: " + bad;
    // A daily level keeps row labels beyond the grid for rows that enter later.
    if (std::string bad = checkSanitized(*read, std::numeric_limits<int>::max(), kDailyColumns); !bad.empty())
        return "daily level: " + bad;
    return {};
}

std::string checkCheckpoint(std::string_view input) {
    std::string problem;
    const std::optional<GameCheckpoint> read = Utility::FromJson<GameCheckpoint>(input, &problem);
    if (!read) return problem.empty() ? "refused without a reason" : "";
    const std::vector<int>& list = read->checkpoints;
    if (list.size() > GameCheckpoint::kMaxCount) return "list longer than its bound";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] < 2 || list[i] > GameCheckpoint::kMaxLevel) return "a level out of range was kept";
        // Strictly rising order proves both sorting and uniqueness: 3, 5, 5 fails at the third
        // entry because 5 <= 5.
        if (i > 0 && list[i] <= list[i - 1]) return "list not sorted without duplicates";
    }
    const std::optional<GameCheckpoint> again = Utility::FromJson<GameCheckpoint>(Utility::ToJson(*read));
    // The flag matters as well as the values: a list already repaired once must not count as
    // damaged on the next read.
    if (!again || *again != *read || again->repairedOnRead) return "a repaired list does not read back as it is";
    if (again->extra != read->extra) return "members of a newer version are not kept";
    return {};
}

std::string checkScript(std::string_view input) {
    const ParsedScript parsed = parseScript(input);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
        const auto lines = 1 + std::count(input.begin(), input.end(), '\n');
        if (error->line < 0 || error->line > lines) return "an error on a line the script does not have";
        return badMessage(error->message);
    }
    int last = 0;
    for (const ScriptCommand& c : std::get<std::vector<ScriptCommand>>(parsed)) {
        // Starting from 0, this demands line numbers of at least 1 and no more than one command
        // from a line.
        if (c.line <= last) return "commands out of line order";
        last = c.line;
        // The explicit return type lets the branches return literals or {} alike. A command kind
        // without a branch passes unchecked, so a new kind with limits needs one here.
        const std::string bad = std::visit(
            [](const auto& a) -> std::string {
                using A = std::decay_t<decltype(a)>;
                const auto finite = [](rf::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); };
                if constexpr (std::is_same_v<A, WaitFrames>) {
                    // Waiting zero frames is allowed, while a drag needs at least one.
                    if (a.frames < 0 || a.frames > kMaxScriptFrames) return "wait frames out of range";
                } else if constexpr (std::is_same_v<A, PointerDrag>) {
                    if (a.frames < 1 || a.frames > kMaxScriptFrames) return "drag frames out of range";
                    if (!finite(a.from) || !finite(a.to)) return "a drag point is not finite";
                } else if constexpr (std::is_same_v<A, PointerPress> || std::is_same_v<A, PointerMove>) {
                    if (!finite(a.at)) return "a point is not finite";
                } else if constexpr (std::is_same_v<A, ClickObject>) {
                    if (a.name.empty()) return "click without a name";
                } else if constexpr (std::is_same_v<A, TakeScreenshot> || std::is_same_v<A, WriteDump>) {
                    if (a.file.empty()) return "a file command without a file";
                } else if constexpr (std::is_same_v<A, ExpectValue>) {
                    if (a.path.empty()) return "expect without a path";
                } else if constexpr (std::is_same_v<A, KeyPress>) {
                    if (a.key == rf::Key::Other) return "a key that is none";
                }
                return {};
            },
            c.action);
        if (!bad.empty()) return "line " + std::to_string(c.line) + ": " + bad;
    }
    return {};
}

std::string checkDayHistory(std::string_view input) {
    // With an empty folder the paths built below would be relative and land in the working
    // directory.
    if (scratch().empty()) return "no scratch folder set";
    // Declared before the observers, so it is destroyed after them and sweeps up whatever they
    // wrote.
    const ScratchCleaner cleaner;
    rf::files::setRoot(scratch());
    {
        // The block closes the stream, so the whole input is on disk before the observer reads it.
        // Binary mode keeps the bytes as they are.
        std::ofstream out(scratch() / DailyChallengeObserver::kFileName, std::ios::binary);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    const DailyChallengeObserver observer;
    std::set<std::string> days;
    for (const DailyChallengeStatusData& d : observer.history.days) {
        if (!days.insert(d.day).second) return "a day kept twice";
        if (!rf::Date::parse(d.day)) return "a record whose day is no day key was kept";
        if (d.status < 0 || d.status > 3) return "a record with an unknown status was kept";
        // Relies on the duplicate test above: with two records for one day, a lookup could match
        // only one of them.
        if (static_cast<int>(observer.GetDailyChallengeStatus(d.day)) != d.status)
            return "a lookup differs from the history";
    }
    // A generous bound, as a record takes at least one byte of the file.
    if (observer.history.days.size() > input.size()) return "more days than the file could hold";
    // What the observer kept (and wrote back, when it repaired the file) is what the next one sees.
    const DailyChallengeObserver next;
    // An empty history is not compared, so this speaks only for days that were kept.
    if (!observer.history.days.empty() && next.history != observer.history)
        return "a second observer reads a different history";
    return {};
}

std::string checkDayLevel(std::string_view input) {
    std::string problem;
    const std::optional<GameSave> level = ReadDailyLevel(input, &problem);
    // Unlike the save checks, this one also holds the refusal's text to the rules of badMessage.
    if (!level) return problem.empty() ? "refused without a reason" : badMessage(problem);
    if (level->cells.size() > kMaxDailyLevelCells) return "more cells than a level may hold";
    if (level->ballCount < 1 || level->ballCount > GameSave::kMaxBallCount) return "ball count out of range";
    for (int v : {level->initialSpawnRowCount, level->totalRowCount})
        if (v < 0 || v > GameSave::kMaxLevel) return "row count out of range";
    // Two cells may share a place only in different rows: a row is a run of cells with one label.
    std::set<std::pair<int, int>> used;
    for (std::size_t i = 0; i < level->cells.size(); ++i) {
        const CellData& c = level->cells[i];
        if (!c.defect(std::numeric_limits<int>::max(), kDailyColumns).empty())
            return "a kept cell has a defect: " + c.toString().substr(0, 80);
        if (c.entity == "Target" && c.score < 1) return "a brick without a counter was kept";
        // A new label starts a new row, even one seen before. Cells (3,1), (4,1), (3,1) pass
        // because the set is cleared at each change, while (3,1), (3,1) fails.
        if (i > 0 && c.row != level->cells[i - 1].row) used.clear();
        if (!used.emplace(c.row, c.column).second) return "two kept cells share a place in one row";
    }
    const std::optional<GameSave> again = ReadDailyLevel(Utility::ToJson(*level));
    if (!again || *again != *level) return "a level read does not read back as it is";
    return {};
}

std::string checkBallStock(std::string_view input) {
    if (scratch().empty()) return "no scratch folder set";
    const ScratchCleaner cleaner;
    rf::files::setRoot(scratch());
    const auto writeStock = [](std::string_view text) {
        std::ofstream out(scratch() / AG::Files::BallStock, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    };
    writeStock(input);
    bool repaired = false;
    const std::optional<BallStock> stock = LoadBallStock(&repaired);
    if (!stock) return {};  // refused: set aside, the shop starts from "Default"
    if (!stock->contains(Preferences::kDefaultBall)) return "\"Default\" is not owned";
    // One above the bound is accepted, so a full list may hold "Default" on top.
    if (stock->names.size() > BallStock::kMaxNames + 1) return "more names than its bound";
    std::set<std::string> seen;
    for (const std::string& name : stock->names) {
        if (name.size() > BallStock::kMaxNameLength) return "an overlong name was kept";
        if (!seen.insert(name).second) return "a name kept twice";
    }
    // A repaired list was set aside and the kept one written in its place; either way what is on
    // disk now reads back unchanged and needs no repair.
    bool setAside = false;
    std::error_code ec;
    // Looks for a name that begins with the stock's file name plus ".bad-". This must happen
    // before the second load, which could set a file aside itself, and it relies on ScratchCleaner
    // having removed those of earlier inputs.
    for (const auto& entry : std::filesystem::directory_iterator(scratch(), ec))
        setAside =
            setAside || entry.path().filename().string().rfind(std::string(AG::Files::BallStock) + ".bad-", 0) == 0;
    if (repaired != setAside) return repaired ? "a repaired stock was not set aside" : "a clean stock was set aside";
    bool again = false;
    const std::optional<BallStock> next = LoadBallStock(&again);
    if (!next || next->names != stock->names || again) return "a kept stock does not read back as it is";
    return {};
}

// Splits the input at its first newline: the part before it is the type, the rest the body, so
// "abc\nxyz" gives "abc" and "xyz".
std::string checkResultRequest(std::string_view input) {
    const std::size_t eol = input.find('\n');
    const std::string_view type = input.substr(0, eol);
    // Without a newline eol is npos and eol + 1 wraps to 0, which would pass the type line again
    // as the body; hence the separate empty case.
    const std::string_view body = eol == std::string_view::npos ? std::string_view{} : input.substr(eol + 1);
    const auto parsed = scores::parseResultRequest(type, body);
    if (const auto* why = std::get_if<std::string>(&parsed))
        return why->empty() || why->size() > 200 ? "a refusal without a short reason" : "";
    const auto& r = std::get<scores::ResultRequest>(parsed);
    if (r.replay.empty() || r.replay.size() > scores::kMaxResultBodyBytes) return "a replay of impossible size";
    for (const std::string* field : {&r.player, &r.secret, &r.name})
        if (field->size() > 256) return "a field longer than its limit";
    if (r.claim.shots < 0 || r.claim.remainingRows < 0 || r.claim.score < 0) return "a negative count";
    // What was accepted reads back the same once written again.
    std::string again;
    const std::string againType = scores::encodeResultRequest(r, again);
    const auto reread = scores::parseResultRequest(againType, again);
    const auto* back = std::get_if<scores::ResultRequest>(&reread);
    if (!back || back->replay != r.replay || back->player != r.player || back->secret != r.secret ||
        back->name != r.name || back->claim.shots != r.claim.shots || back->claim.won != r.claim.won ||
        back->claim.millis != r.claim.millis)
        return "an accepted submission does not read back the same";
    return "";
}

std::string checkReplay(std::string_view input) {
    const ReadReplay read = decodeReplay(input);
    const auto* replay = std::get_if<Replay>(&read);
    if (!replay) {
        const std::string& why = std::get<std::string>(read);
        if (why.empty()) return "refused without a reason";
        if (why.size() > 400 || why.find('\n') != std::string::npos) return "a refusal of more than one short line";
        return {};
    }
    // What a playback relies on: every frame's events in range, time steps that make sense, video
    // events inside the frames.
    const ReplayFrames& f = replay->frames;
    // firstEvent holds one more entry than there are frames, and frame i owns the events from
    // firstEvent[i] up to firstEvent[i + 1]. With 3 frames and 5 events, {0, 2, 2, 5} gives them
    // 2, 0 and 3. The size test comes first, so back() is not called on an empty list.
    if (f.firstEvent.size() != f.delta.size() + 1 || f.firstEvent.back() != f.events.size())
        return "frames and events out of step";
    for (std::size_t i = 0; i < f.delta.size(); ++i) {
        // Negated as a whole so that a NaN time step is caught as well.
        if (!(f.delta[i] >= 0.0f && f.delta[i] <= kMaxReplayFrameSeconds)) return "a time step out of range";
        // Equal offsets are fine: such a frame has no events.
        if (f.firstEvent[i] > f.firstEvent[i + 1]) return "a frame's events run backwards";
    }
    for (const auto& e : replay->adEvents)
        if (e.frame >= f.size()) return "a video event after the last frame";
    for (const auto& [name, text] : replay->start.files)
        if (!isReplayStartFileName(name)) return "a starting file named " + name;
    // Written again, it reads back the same.
    const ReadReplay again = decodeReplay(encodeReplay(*replay));
    const auto* back = std::get_if<Replay>(&again);
    if (!back) return "written again, it is refused: " + std::get<std::string>(again);
    if (back->frames.delta.size() != f.delta.size() || back->frames.events != f.events)
        return "written again, it differs";
    return {};
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. A new check has to be listed here to be found by name.
const std::vector<Target>& targets() {
    static const std::vector<Target> all{
        {"settings", &checkSettings},   {"gamesave", &checkGameSave},     {"checkpoint", &checkCheckpoint},
        {"script", &checkScript},       {"dayhistory", &checkDayHistory}, {"daylevel", &checkDayLevel},
        {"ballstock", &checkBallStock}, {"result", &checkResultRequest},  {"replay", &checkReplay},
    };
    return all;
}

// The bytes are viewed, not copied, and have no terminating zero; a size of 0 reaches the check as
// an empty view. Aborting makes the complaint a crash, which is what a fuzzing engine records
// together with the input.
void runOrAbort(Check check, const unsigned char* data, std::size_t size) {
    const std::string complaint = check(std::string_view(reinterpret_cast<const char*>(data), size));
    if (complaint.empty()) return;
    std::fprintf(stderr, "loader check failed: %s\n", complaint.c_str());
    std::abort();
}

}  // namespace rowfall::fuzz
