/*
 * Reduces the games and level rows of several runs to curves and draws each chart as a PNG and an
 * SVG with PLplot. finalLevels, survival, difficulty and dailyWins each build a Picture with one
 * labelled Series per run that has data for it. drawPictures passes the pictures that hold a
 * series to drawOne, which opens a plot stream per file, draws and closes it again. The first file
 * that fails ends the drawing, and the names of those already written are not returned.
 */
#include "sim/plots.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace rowfall::sim {

namespace fs = std::filesystem;

namespace {

struct Series {
    std::string label;
    std::vector<PLFLT> x;
    std::vector<PLFLT> y;
};

struct Picture {
    std::string name;  // file name without extension
    std::string title;
    std::string xLabel;
    std::string yLabel;
    std::vector<Series> series;
    bool points = false;  // marks as well as lines (sparse data)
};

// Line colours of colour map 0, from index 2 on: blue, orange, green, red, violet, brown.
constexpr int kColours[][3] = {{31, 119, 180}, {255, 127, 14},  {44, 160, 44},
                               {214, 39, 40},  {148, 103, 189}, {140, 86, 75}};
constexpr int kColourCount = static_cast<int>(std::size(kColours));

bool drawOne(const Picture& p, const fs::path& file, const char* device) {
    // The extremes start inverted so that the first point replaces them; if xmin is still above
    // xmax afterwards, there was no point at all. ymin starts at 0 and is not lowered, so heights
    // compare from a common base.
    double xmin = 1e300, xmax = -1e300, ymin = 0.0, ymax = -1e300;
    for (const Series& s : p.series)
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            xmin = std::min(xmin, s.x[i]);
            xmax = std::max(xmax, s.x[i]);
            ymax = std::max(ymax, s.y[i]);
        }
    if (xmin > xmax) return false;
    // An axis needs some width: a single point at level 7 gets the range 7 to 8, and a curve that
    // is all zeros gets a top of 1 before the 8 percent headroom.
    if (xmax <= xmin) xmax = xmin + 1.0;
    if (ymax <= ymin) ymax = ymin + 1.0;
    ymax *= 1.08;

    PLINT stream = 0;
    plmkstrm(&stream);
    // Device, file name and page size must be set before plinit, which opens the output with them.
    plsdev(device);
    plsfnam(file.c_str());
    plspage(0.0, 0.0, 960, 600, 0, 0);
    plscolbg(255, 255, 255);
    plscol0(1, 30, 30, 30);  // axes and text
    for (int i = 0; i < kColourCount; ++i) plscol0(2 + i, kColours[i][0], kColours[i][1], kColours[i][2]);
    plsetopt("quiet", "1");
    plinit();
    plfont(1);
    plcol0(1);
    plenv(xmin, xmax, ymin, ymax, 0, 2);  // 2: a grid behind the lines
    pllab(p.xLabel.c_str(), p.yLabel.c_str(), p.title.c_str());

    std::vector<PLINT> opts, colours, styles;
    std::vector<PLFLT> widths, symbolScales;
    std::vector<PLINT> symbolNumbers;
    std::vector<const char*> labels, symbols;
    for (std::size_t i = 0; i < p.series.size(); ++i) {
        const Series& s = p.series[i];
        // Colours repeat after six series: the seventh gets index 2 again. 0 and 1 stay free for
        // background and axes.
        const PLINT colour = 2 + static_cast<PLINT>(i % kColourCount);
        plcol0(colour);
        plwidth(2.0);
        plline(static_cast<PLINT>(s.x.size()), s.x.data(), s.y.data());
        if (p.points) plpoin(static_cast<PLINT>(s.x.size()), s.x.data(), s.y.data(), 17);
        opts.push_back(PL_LEGEND_LINE);
        colours.push_back(colour);
        styles.push_back(1);
        widths.push_back(2.0);
        // Only the pointer is stored for the legend call after the loop, so the label must live in
        // p; a copied s would leave it dangling.
        labels.push_back(s.label.c_str());
        symbols.push_back("");
        symbolScales.push_back(1.0);
        symbolNumbers.push_back(0);
    }
    plwidth(1.0);
    PLFLT legendWidth = 0, legendHeight = 0;
    pllegend(&legendWidth, &legendHeight, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
             PL_POSITION_TOP | PL_POSITION_RIGHT | PL_POSITION_INSIDE, 0.02, 0.02, 0.08, 0, 1, 1, 0, 0,
             static_cast<PLINT>(opts.size()), opts.data(), 1.0, 0.9, 2.0, 0.0, colours.data(), labels.data(), nullptr,
             nullptr, nullptr, nullptr, colours.data(), styles.data(), widths.data(), nullptr, nullptr, nullptr,
             nullptr);
    // Ends this stream and completes the file, so the size check has to come after it.
    plend1();
    std::error_code ec;
    return fs::exists(file, ec) && fs::file_size(file, ec) > 0;
}

Picture finalLevels(const std::vector<PlotRun>& runs) {
    Picture p{"final_levels", "Where games end", "final level", "share of games (%)", {}, false};
    int top = 1;
    for (const PlotRun& r : runs)
        for (const GameRow& g : r.games) top = std::max(top, g.finalLevel);
    // Keeps the number of bins near 40: a top level of 100 gives ceil(2.5) = 3 levels per bin, and
    // level 100 falls into bin 33, drawn from 99 to 102. The top is taken over all runs so that
    // their bins line up.
    const int bin = std::max(1, static_cast<int>(std::ceil(top / 40.0)));
    for (const PlotRun& r : runs) {
        if (r.games.empty()) continue;
        std::map<int, int> counts;
        for (const GameRow& g : r.games) ++counts[g.finalLevel / bin];
        Series s{r.label, {}, {}};
        // A step outline of the histogram, so overlaid runs stay readable.
        for (int b = 0; b <= top / bin; ++b) {
            const double share = 100.0 * counts[b] / static_cast<double>(r.games.size());
            s.x.insert(s.x.end(), {double(b * bin), double((b + 1) * bin)});
            s.y.insert(s.y.end(), {share, share});
        }
        p.series.push_back(std::move(s));
    }
    return p;
}

Picture survival(const std::vector<PlotRun>& runs) {
    Picture p{"survival", "Games still alive", "level", "share of games alive (%)", {}, false};
    for (const PlotRun& r : runs) {
        if (r.games.empty()) continue;
        int top = 1;
        for (const GameRow& g : r.games) top = std::max(top, g.finalLevel);
        Series s{r.label, {}, {}};
        // Each point counts the games that ended at this level or later: with final levels 3, 5, 5
        // and 8, level 5 shows 75 percent.
        for (int level = 1; level <= top; ++level) {
            const auto alive =
                std::count_if(r.games.begin(), r.games.end(), [&](const GameRow& g) { return g.finalLevel >= level; });
            s.x.push_back(level);
            s.y.push_back(100.0 * static_cast<double>(alive) / static_cast<double>(r.games.size()));
        }
        p.series.push_back(std::move(s));
    }
    return p;
}

Picture difficulty(const std::vector<PlotRun>& runs) {
    Picture p{"difficulty", "Difficulty: brick points on the board per ball", "level", "brick points per ball", {},
              false};
    for (const PlotRun& r : runs) {
        Series s{r.label, {}, {}};
        // Levels that few games reached say little: at least a tenth of them, and five.
        int most = 0;
        for (const LevelRow& l : r.levels) most = std::max(most, l.gamesAlive);
        for (const LevelRow& l : r.levels) {
            // If the best-reached level has 120 games the bar is 12, with 30 it is 5. The test on
            // meanBalls guards the division below.
            if (l.gamesAlive < std::max(5, most / 10) || l.meanBalls <= 0.0) continue;
            s.x.push_back(l.level);
            s.y.push_back(l.meanBrickPoints / l.meanBalls);
        }
        if (!s.x.empty()) p.series.push_back(std::move(s));
    }
    return p;
}

int dayOfYear(const std::string& key) {
    if (key.size() != 8) return 0;
    const int d = std::stoi(key.substr(0, 2)), m = std::stoi(key.substr(2, 2)), y = std::stoi(key.substr(4));
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // 01032024 gives 59 + 1 + 1 = 61; the leap day counts only from March on.
    return before[m - 1] + d + (leap && m > 2 ? 1 : 0);
}

Picture dailyWins(const std::vector<PlotRun>& runs) {
    Picture p{"daily_win_rate",
              "Daily levels won (mean over the week around each day)",
              "day of the year",
              "win rate (%)",
              {},
              false};
    for (const PlotRun& r : runs) {
        std::map<int, std::pair<int, int>> days;  // day -> wins, games
        for (const GameRow& g : r.games) {
            if (g.mode != "daily" || g.day.size() != 8) continue;
            auto& [wins, games] = days[dayOfYear(g.day)];
            wins += g.cause == "won" ? 1 : 0;
            ++games;
        }
        if (days.empty()) continue;
        Series s{r.label, {}, {}};
        for (const auto& [day, wg] : days) {
            int wins = 0, games = 0;
            // Sums wins and games over the window before dividing, so days with more games weigh
            // more: 1 of 2 on day 10 and 3 of 4 on day 12 give day 10 a rate of 4 of 6, about 67
            // percent. Days without games add nothing.
            for (int d = day - 3; d <= day + 3; ++d)
                if (const auto it = days.find(d); it != days.end()) {
                    wins += it->second.first;
                    games += it->second.second;
                }
            s.x.push_back(day);
            s.y.push_back(100.0 * wins / std::max(1, games));
        }
        p.series.push_back(std::move(s));
    }
    return p;
}

}  // namespace

std::vector<std::string> drawPictures(const std::vector<PlotRun>& runs, const fs::path& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        error = "cannot make the folder " + folder.string();
        return {};
    }
    std::vector<Picture> pictures = {finalLevels(runs), survival(runs), difficulty(runs)};
    if (Picture d = dailyWins(runs); !d.series.empty()) pictures.push_back(std::move(d));
    std::vector<std::string> written;
    for (const Picture& p : pictures) {
        if (p.series.empty()) continue;
        for (const auto& [ext, device] : {std::pair{".png", "pngcairo"}, std::pair{".svg", "svgcairo"}}) {
            const fs::path file = folder / (p.name + ext);
            if (!drawOne(p, file, device)) {
                error = "could not draw " + file.string();
                return {};
            }
            written.push_back(file.filename().string());
        }
    }
    // With this, every empty result comes with error set.
    if (written.empty()) error = "no games to draw";
    return written;
}

}  // namespace rowfall::sim
