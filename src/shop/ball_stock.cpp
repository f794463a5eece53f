#include "shop/ball_stock.h"

#include <algorithm>

#include "foundation/ag.h"
#include "foundation/preferences.h"
#include "foundation/utility.h"
#include "platform/log/log.h"
#include "platform/render/sprites.h"

namespace rowfall {

namespace {
// Set while reading, so the loader can tell its caller that the list needs writing back.
thread_local bool gSkipped = false;
}  // namespace

bool BallStock::contains(const std::string& name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void to_json(nlohmann::ordered_json& j, const BallStock& stock) { j = {{"names", stock.names}}; }

void from_json(const nlohmann::ordered_json& j, BallStock& stock) {
    const auto& list = record_json::readArray(j, "names");
    stock.names.clear();
    std::size_t index = 0;
    for (const auto& entry : list) {
        if (index++ == BallStock::kMaxNames) {
            rf::log::warn("BallStock: more than {} names; the rest are not read", BallStock::kMaxNames);
            gSkipped = true;
            break;
        }
        if (!entry.is_string()) {
            rf::log::warn("BallStock: entry {} is not a name; skipped", index - 1);
            gSkipped = true;
            continue;
        }
        const std::string name = entry.get<std::string>();
        if (name.size() > BallStock::kMaxNameLength || !rf::SpriteId::ballSkin(name)) {
            rf::log::warn("BallStock: '{}' is no ball of the game; skipped", name.substr(0, BallStock::kMaxNameLength));
            gSkipped = true;
            continue;
        }
        if (stock.contains(name)) {
            rf::log::warn("BallStock: '{}' is listed twice; the second is skipped", name);
            gSkipped = true;
            continue;
        }
        stock.names.push_back(name);
    }
}

std::optional<BallStock> LoadBallStock(bool* repaired) {
    gSkipped = false;
    std::optional<BallStock> stock = Utility::LoadFile<BallStock>(AG::Files::BallStock);
    bool changed = gSkipped;
    if (stock && !stock->contains(Preferences::kDefaultBall)) {
        rf::log::warn("BallStock: \"{}\" was missing; every player owns it", Preferences::kDefaultBall);
        stock->names.insert(stock->names.begin(), Preferences::kDefaultBall);
        changed = true;
    }
    if (repaired) *repaired = stock && changed;
    return stock;
}

}  // namespace rowfall
