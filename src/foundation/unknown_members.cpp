/*
 * Carries record members with unfamiliar names through a read and a rewrite. collect() filters a
 * parsed object down to those members and keeps them as JSON text, and writeInto() parses that
 * text and merges it into the outgoing object. Call writeInto() after the known members are set,
 * because a name already present wins.
 */
#include "foundation/unknown_members.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace rowfall {

namespace {

template <class Json>
std::string collectText(const Json& j, std::initializer_list<std::string_view> known) {
    if (!j.is_object()) return {};
    nlohmann::ordered_json kept = nlohmann::ordered_json::object();
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(known.begin(), known.end(), std::string_view(it.key())) != known.end()) continue;
        // Going through text converts the value from either JSON type into the ordered one.
        kept[it.key()] = nlohmann::ordered_json::parse(it.value().dump());
    }
    // Empty text, not "{}", stands for no extras, which is what empty() tests.
    if (kept.empty()) return {};
    return kept.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

template <class Json>
void writeText(const std::string& text, Json& j) {
    if (text.empty() || !j.is_object()) return;
    // The text was written by collectText, so it parses; a failure would only drop the extras.
    const Json kept = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    // A failed parse gives a discarded value, which is no object, so it ends here too.
    if (!kept.is_object()) return;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (!j.contains(it.key())) j[it.key()] = it.value();
}

}  // namespace

void UnknownMembers::collect(const nlohmann::ordered_json& j, std::initializer_list<std::string_view> known) {
    text_ = collectText(j, known);
}
void UnknownMembers::collect(const nlohmann::json& j, std::initializer_list<std::string_view> known) {
    text_ = collectText(j, known);
}
void UnknownMembers::writeInto(nlohmann::ordered_json& j) const { writeText(text_, j); }
void UnknownMembers::writeInto(nlohmann::json& j) const { writeText(text_, j); }

}  // namespace rowfall
