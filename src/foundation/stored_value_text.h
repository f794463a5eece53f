#pragma once
// How a value read from the settings store is echoed in a log line: as its JSON text, cut short and
// with control characters replaced, so a hostile file cannot flood or garble the log.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace rowfall {

inline constexpr const char* kStoredOn = "True";
inline constexpr const char* kStoredOff = "False";

[[nodiscard]] inline std::string shownStoredValue(const nlohmann::json& v, std::size_t maxChars = 80) {
    std::string text = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > maxChars) text = text.substr(0, maxChars) + "...";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return text;
}

}  // namespace rowfall
