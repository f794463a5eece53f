#pragma once
// UnknownMembers: the members of a stored record that this version does not know (a newer
// version's), kept as they were read so that rewriting the file hands them back unchanged.
//
//   from_json:  extra.collect(j, {"day", "status"});   // everything but the known names
//   to_json:    ...known members...; extra.writeInto(j);  // after them, in their old order
//
// Kept as compact JSON text, so records holding one need not include the JSON library.
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace rowfall {

class UnknownMembers {
  public:
    /// Keeps every member of the object `j` whose name is not in `known` (none if `j` is no object).
    void collect(const nlohmann::ordered_json& j, std::initializer_list<std::string_view> known);
    void collect(const nlohmann::json& j, std::initializer_list<std::string_view> known);
    /// Adds the kept members to the object `j`; a name `j` already holds is left as `j` has it.
    void writeInto(nlohmann::ordered_json& j) const;
    void writeInto(nlohmann::json& j) const;

    [[nodiscard]] bool empty() const { return text_.empty(); }
    /// The kept members as one compact JSON object, or "" when there are none.
    [[nodiscard]] const std::string& text() const { return text_; }

    bool operator==(const UnknownMembers&) const = default;

  private:
    std::string text_;
};

}  // namespace rowfall
