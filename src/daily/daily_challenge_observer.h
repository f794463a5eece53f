#pragma once
// The daily challenge's result history and the observer that reads and writes it.
//
//   DailyChallengeStatusData   one day: its key ("ddMMyyyy") and status (AG::DAILY_CHALLENGE_STATUS)
//   DailyChallengeHistory      the days in the order they were first recorded, each at most once
//   DailyChallengeObserver     loads the file "DailyChallengeHistory" when built, answers lookups
//                              and writes the whole file after every change
//
// Each observer is a snapshot: changes made through another observer are seen only by observers
// built afterwards. The file is outside input: one that does not parse is set aside
// ("DailyChallengeHistory.bad-<date>-<time>") and the history starts empty; one that holds a day
// twice, or a record no game writes (a day that is not a real "ddMMyyyy" date, a status other than
// 0 to 3), is set aside too: the history keeps the first good record of each day, drops the others
// with a log line and is written back. Members a newer version added are kept on every rewrite.
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "foundation/ag.h"
#include "foundation/unknown_members.h"

namespace rowfall {

struct DailyChallengeStatusData {
    std::string day;
    int status = 0;
    UnknownMembers extra;  // members a newer version wrote, kept when the file is rewritten

    DailyChallengeStatusData() = default;
    DailyChallengeStatusData(std::string dayKey, int statusValue) : day(std::move(dayKey)), status(statusValue) {}
    bool operator==(const DailyChallengeStatusData&) const = default;
};

struct DailyChallengeHistory {
    std::vector<DailyChallengeStatusData> days;
    UnknownMembers extra;
    bool operator==(const DailyChallengeHistory&) const = default;
};

void to_json(nlohmann::ordered_json& j, const DailyChallengeStatusData& d);
void from_json(const nlohmann::ordered_json& j, DailyChallengeStatusData& d);
void to_json(nlohmann::ordered_json& j, const DailyChallengeHistory& h);
void from_json(const nlohmann::ordered_json& j, DailyChallengeHistory& h);

class DailyChallengeObserver {
  public:
    static constexpr const char* kFileName = "DailyChallengeHistory";
    using Status = AG::DAILY_CHALLENGE_STATUS;

    /// `path`: the folder of the history file, relative to the data folder ("" for the data folder).
    explicit DailyChallengeObserver(std::string path = "");

    /// Reads the history file into `history` and fills `dayDictionary`.
    void LOAD();
    /// Writes `history` to the history file; false (and a log line) if the write failed.
    bool SAVE();
    /// The status recorded for `day`, or CHALLENGE_NOT_AVAILABLE.
    [[nodiscard]] Status GetDailyChallengeStatus(const std::string& day) const;
    /// Sets the status of `day` (adding a record at the end if it has none) and saves at once. A day
    /// already won keeps its win: a later failure or download does not replace status 3.
    void UpdateDailyChallengeStatus(const std::string& day, Status status);

    std::map<std::string, int> dayDictionary;
    DailyChallengeHistory history;
    std::string dataFolderPath;

  private:
    [[nodiscard]] std::string filePath() const;
};

}  // namespace rowfall
