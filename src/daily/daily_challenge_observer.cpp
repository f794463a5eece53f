#include "daily/daily_challenge_observer.h"

#include <nlohmann/json.hpp>
#include <set>

#include "foundation/utility.h"
#include "platform/core/date.h"
#include "platform/log/log.h"
#include "platform/store/files.h"

namespace rowfall {

namespace {

/// A key from a file, fit for a log line: short and without control characters.
std::string shortened(const std::string& text) {
    std::string out = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return out;
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const DailyChallengeStatusData& d) {
    j = nlohmann::ordered_json::object();
    j["day"] = d.day;
    j["status"] = d.status;
    d.extra.writeInto(j);
}

void from_json(const nlohmann::ordered_json& j, DailyChallengeStatusData& d) {
    d.day = record_json::readString(j, "day");
    d.status = record_json::readInt(j, "status");
    d.extra.collect(j, {"day", "status"});
}

void to_json(nlohmann::ordered_json& j, const DailyChallengeHistory& h) {
    j = nlohmann::ordered_json::object();
    nlohmann::ordered_json days = nlohmann::ordered_json::array();
    for (const DailyChallengeStatusData& d : h.days) days.push_back(d);
    j["days"] = std::move(days);
    h.extra.writeInto(j);
}

void from_json(const nlohmann::ordered_json& j, DailyChallengeHistory& h) {
    h.days.clear();
    for (const nlohmann::ordered_json& d : record_json::readArray(j, "days"))
        h.days.push_back(d.get<DailyChallengeStatusData>());
    h.extra.collect(j, {"days"});
}

DailyChallengeObserver::DailyChallengeObserver(std::string path) : dataFolderPath(std::move(path)) {
    rf::log::debug("DailyChallengeObserver load current status");
    LOAD();
}

std::string DailyChallengeObserver::filePath() const {
    return dataFolderPath.empty() ? std::string(kFileName) : rf::files::join(dataFolderPath, kFileName);
}

void DailyChallengeObserver::LOAD() {
    const std::string path = filePath();
    LoadStatus status = LoadStatus::Missing;
    std::optional<DailyChallengeHistory> loaded = Utility::LoadFile<DailyChallengeHistory>(path, &status);
    if (status == LoadStatus::Missing) {
        rf::log::debug("There is no DailyChallengeObserver game data!");
        return;
    }
    if (!loaded) return;  // damaged: logged and set aside by the file store; the history starts empty

    // A day recorded twice, a key that is no day or a status no game records cannot come from this
    // game: keep the first good record of each day, keep the file for inspection, and write the
    // repaired history so later observers see the same days.
    DailyChallengeHistory repaired;
    repaired.extra = loaded->extra;
    std::set<std::string> seen;
    for (DailyChallengeStatusData& d : loaded->days) {
        if (!rf::Date::parse(d.day)) {
            rf::log::warn("DailyChallengeHistory: '{}' is not a day key; record dropped", shortened(d.day));
            continue;
        }
        if (d.status < static_cast<int>(Status::CHALLENGE_NOT_AVAILABLE) ||
            d.status > static_cast<int>(Status::CHALLANGE_SUCCESSED)) {
            rf::log::warn("DailyChallengeHistory: day {} has the unknown status {}; record dropped", d.day, d.status);
            continue;
        }
        if (!seen.insert(d.day).second) {
            rf::log::warn("DailyChallengeHistory: day {} recorded twice; the first record is kept", d.day);
            continue;
        }
        repaired.days.push_back(std::move(d));
    }
    history = std::move(repaired);
    for (const DailyChallengeStatusData& d : history.days) dayDictionary[d.day] = d.status;
    if (history.days.size() != loaded->days.size()) {
        if (!rf::files::setAside(path)) rf::log::error("DailyChallengeHistory: could not set the file aside");
        (void)SAVE();
    }
}

bool DailyChallengeObserver::SAVE() {
    if (!Utility::SaveFile(history, filePath())) {
        rf::log::error("DailyChallengeObserver: the history was not saved");
        return false;
    }
    return true;
}

DailyChallengeObserver::Status DailyChallengeObserver::GetDailyChallengeStatus(const std::string& day) const {
    const auto it = dayDictionary.find(day);
    return it == dayDictionary.end() ? Status::CHALLENGE_NOT_AVAILABLE : static_cast<Status>(it->second);
}

void DailyChallengeObserver::UpdateDailyChallengeStatus(const std::string& day, Status status) {
    const int value = static_cast<int>(status);
    bool found = false;
    for (DailyChallengeStatusData& d : history.days) {
        if (d.day == day) {
            // A win, once recorded, is the player's: a later attempt of the day that fails, or its
            // level fetched again, leaves the won mark in place.
            if (d.status == static_cast<int>(Status::CHALLANGE_SUCCESSED) && value != d.status) {
                rf::log::debug("DailyChallengeObserver: day {} was won; status {} does not replace it", day, value);
                return;
            }
            d.status = value;
            found = true;
            break;
        }
    }
    if (!found) history.days.emplace_back(day, value);
    dayDictionary[day] = value;
    (void)SAVE();
}

}  // namespace rowfall
