#pragma once
// Utility: the file store. Records are kept as small JSON files by name in the private data folder,
// one compact line each, members in declaration order.
//
//   SaveFile(data, name)    write a record (atomically, through rf::files)
//   SaveFileLater(data, name)  the same, written on the store's writer thread
//   LoadFile<T>(name)       read one back; a missing file is none, and so is a damaged one (which is
//                           logged and set aside as "<name>.bad-<time>", never deleted)
//   RemoveFile(name)        delete if present
//   ToJson / FromJson<T>    the same conversion on text, for records that come from elsewhere
//
// A record type T provides to_json(nlohmann::ordered_json&, const T&) and
// from_json(const nlohmann::ordered_json&, T&); a reader reports a bad member by throwing
// RecordError (or a nlohmann exception), which the store catches at this one boundary.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/log/log.h"

namespace rowfall {

/// How a load ended, for callers that tell a damaged file from a missing one.
enum class LoadStatus { Loaded, Missing, Damaged };

/// A record that may bring what it read back to its rules sets `repairedOnRead`; the store then
/// keeps the original file aside and writes the repaired record in its place.
template <class T>
concept RepairableRecord = requires(const T& t) {
    { t.repairedOnRead } -> std::convertible_to<bool>;
};

/// A record read from outside input does not have the expected shape.
class RecordError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Strict member readers for from_json: the member must exist with the right JSON type, and an
// integer must fit an int. Extra members are ignored so that newer files still load.
namespace record_json {

template <class Json>
const Json& member(const Json& j, const char* key) {
    if (!j.is_object()) throw RecordError(std::string("expected an object holding '") + key + "'");
    const auto it = j.find(key);
    if (it == j.end()) throw RecordError(std::string("member '") + key + "' is missing");
    return *it;
}

template <class Json>
int asInt(const Json& v, const char* what) {
    if (v.is_number_unsigned()) {
        const auto u = v.template get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    } else if (v.is_number_integer()) {
        const auto s = v.template get<std::int64_t>();
        if (s >= std::numeric_limits<int>::min() && s <= std::numeric_limits<int>::max()) return static_cast<int>(s);
    } else {
        throw RecordError(std::string("'") + what + "' is not an integer");
    }
    throw RecordError(std::string("'") + what + "' is out of range");
}

template <class Json>
int readInt(const Json& j, const char* key) {
    return asInt(member(j, key), key);
}

template <class Json>
std::string readString(const Json& j, const char* key) {
    const Json& v = member(j, key);
    if (!v.is_string()) throw RecordError(std::string("'") + key + "' is not a string");
    return v.template get<std::string>();
}

template <class Json>
const Json& readArray(const Json& j, const char* key) {
    const Json& v = member(j, key);
    if (!v.is_array()) throw RecordError(std::string("'") + key + "' is not an array");
    return v;
}

}  // namespace record_json

class Utility {
  public:
    /// Records are small (a board is a few kilobytes); anything bigger is damaged or hostile.
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
    /// Records nest a few levels; deeper text is refused before it is turned into objects.
    static constexpr int kMaxDepth = 16;

    /// The record as one compact line of JSON, members in declaration order.
    template <class T>
    [[nodiscard]] static std::string ToJson(const T& data) {
        const nlohmann::ordered_json j = data;
        // Bad UTF-8 in a string is replaced rather than thrown: names can come from anywhere.
        return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }

    /// The record in `text`, or none with the reason in `problem` (when given).
    template <class T>
    [[nodiscard]] static std::optional<T> FromJson(std::string_view text, std::string* problem = nullptr) {
        const rf::log::RepeatLimit limit;  // a reader's warnings, ten of a kind
        std::string why;
        std::optional<T> out;
        if (auto j = parse(text, why)) {
            try {
                out = j->template get<T>();
            } catch (const std::exception& e) {
                why = e.what();
            }
        }
        if (!out && problem) *problem = why;
        return out;
    }

    /// Writes the record under `filename`, replacing any old file. False (and a log line) on failure;
    /// the old file is then untouched.
    template <class T>
    [[nodiscard]] static bool SaveFile(const T& data, std::string_view filename) {
        return writeText(ToJson(data), filename);
    }

    /// The same write on the store's writer thread: the record is turned into text here, and the
    /// call returns before the disk is touched. Every read, removal or write of rf::files waits
    /// for such writes first, so a load right after it reads the new record.
    template <class T>
    static void SaveFileLater(const T& data, std::string_view filename) {
        writeTextLater(ToJson(data), filename);
    }

    /// The record stored under `filename`, or none when there is no such file or it is damaged
    /// (unreadable, too big, not JSON, or not a record of this kind). A damaged file is logged and
    /// set aside, so the caller starts fresh and nothing is lost for good.
    template <class T>
    [[nodiscard]] static std::optional<T> LoadFile(std::string_view filename, LoadStatus* status = nullptr) {
        const rf::log::RepeatLimit limit;
        std::optional<std::string> text = readText(filename, status);
        if (!text) return std::nullopt;
        std::string problem;
        std::optional<T> record = FromJson<T>(*text, &problem);
        if (!record) {
            damaged(filename, problem);
            if (status) *status = LoadStatus::Damaged;
            return std::nullopt;
        }
        if constexpr (RepairableRecord<T>) {
            if (record->repairedOnRead) keepRepaired(filename, ToJson(*record));
        }
        if (status) *status = LoadStatus::Loaded;
        return record;
    }

    /// For a record its caller repaired after reading (dropped or changed values): the file as it
    /// was goes aside as "<name>.bad-<time>", then the repaired record replaces it. When the original
    /// cannot be set aside, the file is left as it is.
    template <class T>
    static void ReplaceRepaired(const T& repaired, std::string_view filename) {
        keepRepaired(filename, ToJson(repaired));
    }

    /// Deletes the file if it exists; a missing file is no error.
    static void RemoveFile(std::string_view filename);

  private:
    static std::optional<nlohmann::ordered_json> parse(std::string_view text, std::string& problem);
    static bool writeText(const std::string& text, std::string_view filename);
    static void writeTextLater(std::string text, std::string_view filename);
    static std::optional<std::string> readText(std::string_view filename, LoadStatus* status);
    static void damaged(std::string_view filename, std::string_view problem);
    /// The original goes aside (never lost), then the repaired text replaces it.
    static void keepRepaired(std::string_view filename, const std::string& repairedText);
};

}  // namespace rowfall
