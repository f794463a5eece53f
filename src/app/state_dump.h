#pragma once
// The state of a running game as JSON, for the script driver's `dump` and `expect`.
//
//   { "scene": "Main", "timeScale": 1, "frame": 120,
//     "objects": { "ScoreText": { "name": "ScoreText", "tag": "Untagged", "layer": 5, "active": true,
//                                 "position": [x, y, z], "rotation": 0, "scale": [1, 1, 1],
//                                 "parent": "Canvas", ...what its components report },
//                  "Ball": {...}, "Ball#2": {...} },
//     ...game-wide entries components add, like "game": {...} }
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace rf {
class Engine;
}

namespace rowfall {

/// Every object active in the hierarchy, in creation order, with what its components add through
/// Component::report. Objects sharing a name get the keys "Name", "Name#2", "Name#3" in creation
/// order. "scene", "timeScale", "frame" and "objects" are the dump's own: a component cannot
/// replace them. A component whose report throws is logged and skipped.
[[nodiscard]] nlohmann::json dumpState(rf::Engine& engine);

/// As much of dumpState() as `path` needs, the same as the whole dump along that path (the value,
/// or the same error from findStateValue): the dump's own entries alone, one object's entry, or the
/// game-wide entries without the objects. What `until` looks at every frame.
[[nodiscard]] nlohmann::json dumpStateFor(rf::Engine& engine, std::string_view path);

/// The dump as the script's `dump` writes it: indented by two, invalid UTF-8 replaced, a newline at the end.
[[nodiscard]] std::string stateDumpText(const nlohmann::json& state);

/// The hash of a dump's text (64-bit FNV-1a): the golden run and replay playback name a final state by it.
[[nodiscard]] std::uint64_t stateHash(std::string_view dumpText);
/// "0x" and sixteen hex digits.
[[nodiscard]] std::string hashText(std::uint64_t hash);

/// The value at a dot-separated path into a dump: keys of objects, numeric indices into arrays
/// ("objects.ScoreText.text", "game.cells.0.counter", "timeScale"). A key that itself holds dots
/// ("v1.2") is found too. Null with `error` naming the part that is missing.
[[nodiscard]] const nlohmann::json* findStateValue(const nlohmann::json& state, std::string_view path,
                                                   std::string& error);

}  // namespace rowfall
