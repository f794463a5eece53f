#pragma once
// BallStock: the ball skins the player owns, in the order acquired, without duplicates; the file
// "BallStock" in the data folder, {"names":["Default"]} at first start.
//
// The file is outside input. One that is not the record (not JSON, not an object, `names` missing
// or not a list, too big) is set aside by the file store and the stock starts again from "Default".
// Within the list, an entry that is not a text, names no ball skin, is overlong or repeats one
// before it is skipped with a log line; entries past kMaxNames are not read. "Default" is always
// owned. A list that needed any of these repairs is set aside as "BallStock.bad-<date>-<time>"
// and the clean list replaces it.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace rowfall {

struct BallStock {
    /// Far more than there are skins: a longer list is not one the game wrote.
    static constexpr std::size_t kMaxNames = 256;
    static constexpr std::size_t kMaxNameLength = 64;

    std::vector<std::string> names;
    /// Set by reading a list that needed repair (entries skipped, "Default" added); not written.
    bool repairedOnRead = false;

    [[nodiscard]] bool contains(const std::string& name) const;
};

void to_json(nlohmann::ordered_json& j, const BallStock& stock);
/// Strict about the shape, lenient about the entries (see above).
void from_json(const nlohmann::ordered_json& j, BallStock& stock);

/// The stock in the file "BallStock", with "Default" in it; none when there is no file (or it was
/// set aside as damaged). `repaired` tells whether entries were skipped or "Default" added; the
/// file as it was has then been set aside and the clean list written in its place.
[[nodiscard]] std::optional<BallStock> LoadBallStock(bool* repaired = nullptr);

/// The selected ball (SELECTED_BALL) must be one the player owns: any other falls back to
/// "Default", with a log line, the settings file as it was set aside and the preferences saved.
/// `stock` is the owned list (none: only "Default" is owned).
void KeepSelectedBallOwned(const std::optional<BallStock>& stock);

}  // namespace rowfall
