/*
 * Carries game results between the JSON report of one game, the GameRow and LevelRow structs, and
 * two comma-separated tables. gameFromReport cleans text as it comes in, which lets the writers
 * print fields without quoting and splitLine cut at every comma. levelRows condenses the per-level
 * samples, which readGames does not restore, so it has to run on games parsed from reports. Both
 * readers go through readTable, which checks the header and field counts before they index fields
 * by position.
 */
#include "sim/game_table.h"

#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

namespace rowfall::sim {

namespace {

std::vector<std::string> splitLine(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) fields.push_back(field);
    // getline yields nothing after a final comma, so the empty last field is added by hand: "a,b,"
    // gives three fields, not two.
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

/// Outside text in a field: anything that could break the table becomes '_'.
std::string clean(const std::string& s) {
    std::string out;
    // Keeps at most 64 bytes. The cast matters where char is signed: bytes from 0x80 up would be
    // negative there, count as below 0x20 and turn non-ASCII letters into underscores.
    for (char c : s.substr(0, 64)) out += (c == ',' || c == '"' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return out;
}

// True only if the whole field was used: for "12x" stoll stops after 2 of 3 characters, so the
// lengths differ. Text without digits and values out of range make it throw, which also ends as
// false. v may already be set when the result is false, so use it only on true.
bool toInt(const std::string& s, long long& v) {
    if (s.empty()) return false;
    std::size_t used = 0;
    try {
        v = std::stoll(s, &used);
    } catch (...) {
        return false;
    }
    return used == s.size();
}

bool toDouble(const std::string& s, double& v) {
    if (s.empty()) return false;
    std::size_t used = 0;
    try {
        v = std::stod(s, &used);
    } catch (...) {
        return false;
    }
    return used == s.size();
}

/// The header line must be exactly `columns`; then every line's fields, or an error naming the line.
std::optional<std::vector<std::vector<std::string>>> readTable(const std::filesystem::path& file,
                                                               const std::vector<std::string>& columns,
                                                               std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::string line;
    // Comparing names and order here is what lets the readers address columns by number; a table
    // with other columns is refused as a whole.
    if (!std::getline(in, line) || splitLine(line) != columns) {
        error = file.string() + ": the first line is not the header this tool writes";
        return std::nullopt;
    }
    std::vector<std::vector<std::string>> rows;
    for (int n = 2; std::getline(in, line); ++n) {
        if (line.empty()) continue;
        auto fields = splitLine(line);
        if (fields.size() != columns.size()) {
            error = file.string() + ": line " + std::to_string(n) + " has " + std::to_string(fields.size()) +
                    " fields, not " + std::to_string(columns.size());
            return std::nullopt;
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

}  // namespace

// The order here is a contract with writeGameRow, which prints in this order, and readGames, which
// picks fields by index; change all three together. Tables written with a different list then fail
// the header check.
const std::vector<std::string>& gameColumns() {
    static const std::vector<std::string> columns = {
        "seed",     "strategy",  "mode",         "day",          "final_level",  "score",         "shots",
        "balls",    "stars",     "pickups_ball", "pickups_star", "pickups_line", "pickups_guard", "pickups_mirror",
        "boosters", "continues", "cause",        "frames",       "wall_seconds"};
    return columns;
}

const std::vector<std::string>& levelColumns() {
    static const std::vector<std::string> columns = {"strategy",          "level",    "games_alive", "mean_balls",
                                                     "mean_brick_points", "mean_rows"};
    return columns;
}

std::optional<GameRow> gameFromReport(const std::string& text) {
    // With exceptions off, broken or empty text gives a discarded value, which is not an object,
    // so it ends at the next line.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    try {
        GameRow g;
        g.seed = j.at("seed").get<std::uint64_t>();
        g.strategy = clean(j.at("strategy").get<std::string>());
        g.mode = clean(j.at("mode").get<std::string>());
        // A missing day is allowed and read as empty; the fields fetched with at() are required
        // and throw when absent, which the catch below turns into nullopt.
        g.day = clean(j.value("day", std::string{}));
        g.finalLevel = j.at("finalLevel").get<int>();
        g.score = j.at("score").get<int>();
        g.shots = j.at("shots").get<int>();
        g.balls = j.at("balls").get<int>();
        g.stars = j.at("stars").get<int>();
        const auto& p = j.at("pickups");
        g.pickupsBall = p.value("ball", 0);
        g.pickupsStar = p.value("star", 0);
        g.pickupsLine = p.value("line", 0);
        g.pickupsGuard = p.value("guard", 0);
        g.pickupsMirror = p.value("mirror", 0);
        g.boosters = j.at("boosters").get<int>();
        g.continues = j.at("continues").get<int>();
        g.cause = clean(j.at("cause").get<std::string>());
        g.frames = j.at("frames").get<std::int64_t>();
        g.wallSeconds = j.at("wallSeconds").get<double>();
        for (const auto& s : j.at("levels")) {
            // A sample is four numbers in the order of LevelSample's fields: [12, 30, 400, 5]
            // means level 12, 30 balls, 400 brick points and 5 rows. One sample of another shape
            // rejects the whole report.
            if (!s.is_array() || s.size() != 4) return std::nullopt;
            g.levels.push_back({s[0].get<int>(), s[1].get<int>(), s[2].get<int>(), s[3].get<int>()});
        }
        return g;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void writeGameHeader(std::ostream& out) {
    const auto& c = gameColumns();
    for (std::size_t i = 0; i < c.size(); ++i) out << (i ? "," : "") << c[i];
    out << "\n";
}

void writeGameRow(std::ostream& out, const GameRow& g) {
    out << g.seed << ',' << g.strategy << ',' << g.mode << ',' << g.day << ',' << g.finalLevel << ',' << g.score << ','
        << g.shots << ',' << g.balls << ',' << g.stars << ',' << g.pickupsBall << ',' << g.pickupsStar << ','
        << g.pickupsLine << ',' << g.pickupsGuard << ',' << g.pickupsMirror << ',' << g.boosters << ',' << g.continues
        << ',' << g.cause << ',' << g.frames << ',' << std::fixed << std::setprecision(3) << g.wallSeconds
        << std::defaultfloat << "\n";
}

std::vector<LevelRow> levelRows(const std::vector<GameRow>& games) {
    struct Sum {
        int games = 0;
        double balls = 0, points = 0, rows = 0;
    };
    // The pair as key sorts the result by strategy, then level. An entry exists only once a sample
    // was added, so the divisions below never meet zero games. Two greedy games with 10 and 14
    // balls at level 5 give 2 games alive and a mean of 12.
    std::map<std::pair<std::string, int>, Sum> sums;
    for (const GameRow& g : games)
        for (const LevelSample& s : g.levels) {
            Sum& sum = sums[{g.strategy, s.level}];
            ++sum.games;
            sum.balls += s.balls;
            sum.points += s.brickPoints;
            sum.rows += s.rows;
        }
    std::vector<LevelRow> rows;
    for (const auto& [key, sum] : sums)
        rows.push_back(
            {key.first, key.second, sum.games, sum.balls / sum.games, sum.points / sum.games, sum.rows / sum.games});
    return rows;
}

void writeLevels(std::ostream& out, const std::vector<LevelRow>& rows) {
    const auto& c = levelColumns();
    for (std::size_t i = 0; i < c.size(); ++i) out << (i ? "," : "") << c[i];
    out << "\n" << std::fixed << std::setprecision(3);
    for (const LevelRow& r : rows)
        out << r.strategy << ',' << r.level << ',' << r.gamesAlive << ',' << r.meanBalls << ',' << r.meanBrickPoints
            << ',' << r.meanRows << "\n";
    out << std::defaultfloat;
}

std::optional<std::vector<GameRow>> readGames(const std::filesystem::path& file, std::string& error) {
    const auto table = readTable(file, gameColumns(), error);
    if (!table) return std::nullopt;
    std::vector<GameRow> games;
    int line = 1;
    for (const auto& f : *table) {
        ++line;
        GameRow g;
        long long v[16] = {};
        // v[i] receives the column ints[i], so the two numberings part ways after the seed: column
        // 4 (final_level) lands in v[1] and column 17 (frames) in v[13]. Columns 1, 2, 3 and 16
        // are text, and 18 is read as a double.
        const int ints[] = {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17};
        bool ok = true;
        for (std::size_t i = 0; i < std::size(ints); ++i) ok = ok && toInt(f[static_cast<std::size_t>(ints[i])], v[i]);
        double wall = 0.0;
        ok = ok && toDouble(f[18], wall) && v[0] >= 0;
        if (!ok) {
            error = file.string() + ": line " + std::to_string(line) + " has a field that is not a number";
            return std::nullopt;
        }
        g.seed = static_cast<std::uint64_t>(v[0]);
        g.strategy = f[1];
        g.mode = f[2];
        g.day = f[3];
        g.finalLevel = int(v[1]);
        g.score = int(v[2]);
        g.shots = int(v[3]);
        g.balls = int(v[4]);
        g.stars = int(v[5]);
        g.pickupsBall = int(v[6]);
        g.pickupsStar = int(v[7]);
        g.pickupsLine = int(v[8]);
        g.pickupsGuard = int(v[9]);
        g.pickupsMirror = int(v[10]);
        g.boosters = int(v[11]);
        g.continues = int(v[12]);
        g.cause = f[16];
        g.frames = v[13];
        g.wallSeconds = wall;
        games.push_back(std::move(g));
    }
    return games;
}

std::optional<std::vector<LevelRow>> readLevels(const std::filesystem::path& file, std::string& error) {
    const auto table = readTable(file, levelColumns(), error);
    if (!table) return std::nullopt;
    std::vector<LevelRow> rows;
    for (const auto& f : *table) {
        LevelRow r;
        long long level = 0, alive = 0;
        if (!toInt(f[1], level) || !toInt(f[2], alive) || !toDouble(f[3], r.meanBalls) ||
            !toDouble(f[4], r.meanBrickPoints) || !toDouble(f[5], r.meanRows)) {
            error = file.string() + ": a field is not a number";
            return std::nullopt;
        }
        r.strategy = f[0];
        r.level = int(level);
        r.gamesAlive = int(alive);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::map<std::string, std::vector<GameRow>> byStrategy(const std::vector<GameRow>& games) {
    std::map<std::string, std::vector<GameRow>> out;
    // Rows are copied and keep their input order within each strategy.
    for (const GameRow& g : games) out[g.strategy].push_back(g);
    return out;
}

}  // namespace rowfall::sim
