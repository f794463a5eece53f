/*
 * Reads, checks and writes the program's text and JSON files, turning failures into log lines and
 * return values. readText() fetches a file's text and parse() turns text into a JSON object or a
 * stated problem. Files that cannot be used go to damaged(), and records that were repaired go to
 * keepRepaired(); both move the original aside first.
 */
#include "foundation/utility.h"

#include <utility>

#include "platform/log/log.h"
#include "platform/store/background_writes.h"
#include "platform/store/files.h"

namespace rowfall {

std::optional<nlohmann::ordered_json> Utility::parse(std::string_view text, std::string& problem) {
    bool tooDeep = false;
    // Once the limit is passed the flag stays set, so everything after it is refused as well and a
    // deeply nested text does not build up a deep tree.
    const auto depthGuard = [&tooDeep](int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json&) {
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, depthGuard, /*allow_exceptions=*/false);
    // Tested first, because what the guard refused would otherwise be reported as one of the
    // problems below.
    if (tooDeep) {
        problem = "nested too deeply";
        return std::nullopt;
    }
    if (j.is_discarded()) {
        problem = "not valid JSON";
        return std::nullopt;
    }
    // Valid JSON such as [1,2] or 7 is still refused, so callers can look up members without
    // checking the type.
    if (!j.is_object()) {
        problem = "not a JSON object";
        return std::nullopt;
    }
    return j;
}

bool Utility::writeText(const std::string& text, std::string_view filename) {
    if (!rf::files::writeAllText(filename, text)) {
        rf::log::error("SaveFile: could not write '{}'", filename);
        return false;
    }
    rf::log::debug("SaveFile:{}", filename);
    return true;
}

// Returns before the outcome is known, so the caller gets no result. The name is copied into a
// string because the view may not outlive this call.
void Utility::writeTextLater(std::string text, std::string_view filename) {
    rf::log::info("SaveFile (on the writer thread):{}", filename);
    rf::files::writeAllTextLater(std::string(filename), std::move(text));
}

// status may be null and is written only on failure, so a caller that reads it must set it
// beforehand or check the returned text first.
std::optional<std::string> Utility::readText(std::string_view filename, LoadStatus* status) {
    rf::log::debug("loadFile");
    if (!rf::files::exists(filename)) {
        rf::log::info("There is no file:{}", filename);
        if (status) *status = LoadStatus::Missing;
        return std::nullopt;
    }
    std::optional<std::string> text = rf::files::readAllText(filename, kMaxFileBytes);
    if (!text) {
        damaged(filename, "unreadable or too big");
        if (status) *status = LoadStatus::Damaged;
    }
    return text;
}

void Utility::damaged(std::string_view filename, std::string_view problem) {
    // Treated as missing so the caller starts fresh; kept aside rather than deleted for inspection.
    rf::log::error("loadFile: '{}' is damaged ({}); treated as missing", filename, problem);
    if (!rf::files::setAside(filename)) rf::log::error("loadFile: '{}' could not be set aside", filename);
}

void Utility::keepRepaired(std::string_view filename, const std::string& repairedText) {
    // Moving the original away must come before the write, which goes to the same name.
    const std::optional<std::string> aside = rf::files::setAside(filename);
    if (!aside) {
        // Rewriting now would lose the original: leave it as it is; the repaired record is used anyway.
        rf::log::error("loadFile: '{}' held values it had to repair but could not be set aside; left as it is",
                       filename);
        return;
    }
    rf::log::warn("loadFile: '{}' held values it had to repair; the original is kept as '{}'", filename, *aside);
    if (!writeText(repairedText, filename))
        rf::log::error("loadFile: the repaired '{}' could not be written", filename);
}

// A file that is not there counts as already removed and leaves no log line.
void Utility::RemoveFile(std::string_view filename) {
    if (!rf::files::exists(filename)) return;
    rf::log::info("Deleted File:{}", filename);
    if (!rf::files::remove(filename)) rf::log::error("RemoveFile: could not delete '{}'", filename);
}

}  // namespace rowfall
