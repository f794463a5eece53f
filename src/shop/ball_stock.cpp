/*
 * Reads the owned-ball list entry by entry, keeping the good ones, and checks the selected ball
 * against it. from_json records any repair in repairedOnRead, which LoadBallStock passes on to its
 * caller. KeepSelectedBallOwned takes the loaded stock, so it runs after the load, and it changes
 * the preferences, not the stock.
 */
#include "shop/ball_stock.h"

#include <algorithm>

#include "foundation/ag.h"
#include "foundation/preferences.h"
#include "foundation/utility.h"
#include "platform/log/log.h"
#include "platform/render/sprites.h"
#include "platform/store/settings.h"

namespace rowfall {

bool BallStock::contains(const std::string& name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void to_json(nlohmann::ordered_json& j, const BallStock& stock) { j = {{"names", stock.names}}; }

void from_json(const nlohmann::ordered_json& j, BallStock& stock) {
    const auto& list = record_json::readArray(j, "names");
    stock.names.clear();
    stock.repairedOnRead = false;
    std::size_t index = 0;
    for (const auto& entry : list) {
        // Skipped entries count towards the limit too: positions 0 to 255 are looked at and the
        // 257th entry ends the loop. As index has already moved on, the message below uses index -
        // 1 for the current position.
        if (index++ == BallStock::kMaxNames) {
            rf::log::warn("BallStock: more than {} names; the rest are not read", BallStock::kMaxNames);
            stock.repairedOnRead = true;
            break;
        }
        if (!entry.is_string()) {
            rf::log::warn("BallStock: entry {} is not a name; skipped", index - 1);
            stock.repairedOnRead = true;
            continue;
        }
        const std::string name = entry.get<std::string>();
        // The length is tested first, so an overlong name is not looked up as a skin; the log line
        // cuts it to kMaxNameLength.
        if (name.size() > BallStock::kMaxNameLength || !rf::SpriteId::ballSkin(name)) {
            rf::log::warn("BallStock: '{}' is no ball of the game; skipped", name.substr(0, BallStock::kMaxNameLength));
            stock.repairedOnRead = true;
            continue;
        }
        if (stock.contains(name)) {
            rf::log::warn("BallStock: '{}' is listed twice; the second is skipped", name);
            stock.repairedOnRead = true;
            continue;
        }
        stock.names.push_back(name);
    }
    if (!stock.contains(Preferences::kDefaultBall)) {
        rf::log::warn("BallStock: \"{}\" was missing; every player owns it", Preferences::kDefaultBall);
        // Goes to the front because the list is in order of acquisition and this ball comes before
        // any other.
        stock.names.insert(stock.names.begin(), Preferences::kDefaultBall);
        stock.repairedOnRead = true;
    }
}

std::optional<BallStock> LoadBallStock(bool* repaired) {
    // A repaired list is set aside and written back by the file store (RepairableRecord).
    std::optional<BallStock> stock = Utility::LoadFile<BallStock>(AG::Files::BallStock);
    // With no stock loaded this reports false: nothing was repaired, there is just no list.
    if (repaired) *repaired = stock && stock->repairedOnRead;
    return stock;
}

void KeepSelectedBallOwned(const std::optional<BallStock>& stock) {
    Preferences& pref = AG::Instance().pref;
    // "Default" passes even without a stock, so a first start does not touch the settings file.
    if (pref.selectedBall == Preferences::kDefaultBall) return;
    if (stock && stock->contains(pref.selectedBall)) return;
    rf::log::warn("Preferences: the selected ball '{}' is not owned; \"{}\" is used",
                  pref.selectedBall.substr(0, BallStock::kMaxNameLength), Preferences::kDefaultBall);
    // Must come before Save(), which would otherwise overwrite the file that is to be kept. If no
    // copy could be made, the fallback still goes ahead.
    if (const std::optional<std::string> aside = rf::settings().setAsideFile())
        rf::log::warn("Preferences: the settings file as it was is kept as '{}'", *aside);
    pref.selectedBall = Preferences::kDefaultBall;
    pref.Save();
}

}  // namespace rowfall
