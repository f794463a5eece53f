/*
 * Turns the live scene into a JSON tree and looks values up in it by dotted path. A dump first
 * gives the live objects unique keys, then fills their entries, so a child can name its parent's
 * key whichever comes first. Component reports write into their object's entry and the shared
 * root; the dump's own entries are written afterwards, so they win. dumpStateFor does the same
 * work for one path, which holds only while its keys and order of steps match dumpState. The text
 * form of a dump is also what gets hashed.
 */
#include "app/state_dump.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"

namespace rowfall {

namespace {

/// A float as the double with its shortest decimal form, so 1.2f dumps as 1.2, not 1.2000000476837158.
double tidy(float v) {
    // Without a precision, to_chars writes the fewest digits that read back as the same float, and
    // those digits are then parsed as a double. 0.1f becomes "0.1" and then 0.1, where a plain
    // cast gives 0.10000000149011612.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc{}) return static_cast<double>(v);
    double out = 0.0;
    std::from_chars(buf, end, out);
    return out;
}

nlohmann::json vec3(rf::Vec3 v) { return nlohmann::json::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

// The parts are views into `path`, so its text must outlive them. Empty parts are kept: "a..b"
// gives "a", "" and "b", and an empty path gives one empty part.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        parts.push_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string_view>& parts, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) out += '.';
        out += parts[i];
    }
    return out;
}

// The whole text must be a number: "3x" stops early, "-1" and "" hold no unsigned digits, and a
// value too large for size_t sets ec. All of these give nullopt.
std::optional<std::size_t> arrayIndex(std::string_view s) {
    std::size_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

struct Walk {
    const std::vector<std::string_view>& parts;
    std::string error;  // the failure that got furthest along the path
    std::size_t errorDepth = 0;

    void missing(std::size_t i, const std::string& why) {
        // The empty test lets a failure at part 0 through, since errorDepth also starts at 0.
        // After that only a deeper failure replaces the message, so of two at the same depth the
        // first stays.
        if (!error.empty() && i <= errorDepth) return;
        error = joined(parts, 0, parts.size()) + " is missing (" + why + ")";
        errorDepth = i;
    }

    const nlohmann::json* from(const nlohmann::json& node, std::size_t i) {
        if (i == parts.size()) return &node;
        const std::string at = i == 0 ? std::string("the state") : joined(parts, 0, i);
        if (node.is_object()) {
            // The plain key first; then, for names holding dots, longer and longer joined keys.
            for (std::size_t end = i + 1; end <= parts.size(); ++end) {
                // For "objects.v1.2.tag" the walk tries "v1" under "objects", then "v1.2"; the
                // longer key uses up two parts, so the search goes on at "tag".
                const auto it = node.find(joined(parts, i, end));
                if (it == node.end()) continue;
                // A match that leads nowhere does not end the loop. With {"a": {}, "a.b": 1} the
                // path "a.b" fails inside "a" and is then found under the joined key.
                if (const auto* found = from(*it, end)) return found;
            }
            missing(i, at + " has no '" + std::string(parts[i]) + "'");
            return nullptr;
        }
        if (node.is_array()) {
            const auto index = arrayIndex(parts[i]);
            if (index && *index < node.size()) return from(node[*index], i + 1);
            missing(i, at + " has " + std::to_string(node.size()) + " items, no '" + std::string(parts[i]) + "'");
            return nullptr;
        }
        missing(i, at + " is not an object or array");
        return nullptr;
    }
};

}  // namespace

namespace {

/// Every object the dump holds, in creation order, with its key.
struct Keyed {
    std::vector<rf::SceneObject*> objects;
    std::map<const rf::SceneObject*, std::string> keys;
};

Keyed objectKeys(rf::Engine& engine) {
    Keyed out;
    // `seen` is how far each name's numbering has got; `taken` holds the keys handed out, because
    // two different names can lead to the same key.
    std::map<std::string, int, std::less<>> seen;
    std::set<std::string, std::less<>> taken;
    for (rf::SceneObject* obj : engine.allObjects()) {
        if (!obj->activeInHierarchy() || obj->destroyed()) continue;
        // "Ball#2" may also be some object's own name: keep counting until the key is free.
        int& count = seen[obj->name()];
        std::string key;
        // Objects named "Ball#2", "Ball", "Ball" in that order get "Ball#2", "Ball" and "Ball#3":
        // the last one counts to 2, finds that key taken and goes on.
        do {
            ++count;
            key = count == 1 ? obj->name() : obj->name() + "#" + std::to_string(count);
        } while (taken.contains(key));
        taken.insert(key);
        out.keys[obj] = key;
        out.objects.push_back(obj);
    }
    return out;
}

/// Runs every live component's report of `obj` into `entry` and `root`.
void runReports(rf::SceneObject& obj, nlohmann::json& entry, nlohmann::json& root) {
    for (const auto& component : obj.components()) {
        if (!rf::isComponentAlive(component.get())) continue;
        rf::StateReport report{entry, root};
        try {
            component->report(report);
        } catch (const std::exception& e) {
            // typeid on a reference to a polymorphic object gives its real class, not
            // rf::Component. What the component wrote before it threw stays in the dump.
            const rf::Component& failed = *component;
            rf::log::error("state dump: a {} on '{}' failed to report: {}", typeid(failed).name(), obj.name(),
                           e.what());
        }
    }
}

void fillEntry(rf::SceneObject& obj, const Keyed& keyed, nlohmann::json& entry, nlohmann::json& root) {
    entry["name"] = obj.name();
    entry["tag"] = obj.tag();
    entry["layer"] = obj.layer();
    entry["active"] = true;
    entry["position"] = vec3(obj.position());
    entry["rotation"] = tidy(obj.rotation());
    entry["scale"] = vec3(obj.localScale());
    if (const rf::SceneObject* parent = obj.parent()) {
        // The parent is given by its unique key, not its name, and left out when it has no key.
        if (const auto it = keyed.keys.find(parent); it != keyed.keys.end()) entry["parent"] = it->second;
    }
    runReports(obj, entry, root);
}

void fillOwn(rf::Engine& engine, nlohmann::json& root) {
    root["scene"] = engine.activeSceneName();
    root["timeScale"] = tidy(engine.time().scale());
    root["frame"] = engine.time().frame();
    const rf::Input& in = engine.input();
    // Indexed by the numeric value of padFamily(), so the order here must follow that enum, and a
    // new family needs a new name.
    static constexpr const char* kFamilies[] = {"generic", "xbox", "playstation", "nintendo"};
    root["input"] = {{"device", in.lastDevice() == rf::InputDevice::Pad ? "pad" : "keyboard"},
                     {"padConnected", in.padConnected()},
                     {"padFamily", kFamilies[static_cast<int>(in.padFamily())]},
                     {"stick", {tidy(in.stick().x), tidy(in.stick().y)}}};
}

}  // namespace

nlohmann::json dumpState(rf::Engine& engine) {
    nlohmann::json root = nlohmann::json::object();
    nlohmann::json objects = nlohmann::json::object();
    const Keyed keyed = objectKeys(engine);
    for (rf::SceneObject* obj : keyed.objects) objects[keyed.keys.at(obj)] = nlohmann::json::object();
    for (rf::SceneObject* obj : keyed.objects) fillEntry(*obj, keyed, objects[keyed.keys.at(obj)], root);
    fillOwn(engine, root);
    // Built apart from the root and moved in last, so an "objects" entry written by a report is
    // replaced and cannot mix with the real ones.
    root["objects"] = std::move(objects);
    return root;
}

nlohmann::json dumpStateFor(rf::Engine& engine, std::string_view path) {
    const std::string_view first = path.substr(0, path.find('.'));
    nlohmann::json root = nlohmann::json::object();
    if (first == "scene" || first == "timeScale" || first == "frame" || first == "input") {
        fillOwn(engine, root);
        return root;
    }
    if (first == "objects") {
        if (path.size() == first.size()) return dumpState(engine);
        // Only the objects whose key the rest of the path starts with (a key may hold dots).
        const std::string_view rest = path.substr(first.size() + 1);
        // Keys are worked out over all the live objects even though few are filled; otherwise
        // "Ball#2" could get another number than in the whole dump.
        const Keyed keyed = objectKeys(engine);
        nlohmann::json objects = nlohmann::json::object();
        nlohmann::json scratch = nlohmann::json::object();
        for (rf::SceneObject* obj : keyed.objects) {
            const std::string& key = keyed.keys.at(obj);
            // For "Ball#2.tag" the key "Ball" is passed over, as '#' follows it and not a dot. For
            // "v1.2.tag" both "v1" and "v1.2" are filled, because findStateValue may try either.
            if (rest != key && !(rest.starts_with(key) && rest.size() > key.size() && rest[key.size()] == '.'))
                continue;
            fillEntry(*obj, keyed, objects[key], scratch);
        }
        fillOwn(engine, root);
        root["objects"] = std::move(objects);
        return root;
    }
    // An entry some component adds for the whole game: every report runs, but no object's entry is
    // kept, and the objects are not keyed.
    nlohmann::json scratch = nlohmann::json::object();
    for (rf::SceneObject* obj : engine.allObjects()) {
        if (!obj->activeInHierarchy() || obj->destroyed()) continue;
        scratch = nlohmann::json::object();
        runReports(*obj, scratch, root);
    }
    fillOwn(engine, root);
    root["objects"] = nlohmann::json::object();
    return root;
}

const nlohmann::json* findStateValue(const nlohmann::json& state, std::string_view path, std::string& error) {
    const auto parts = splitPath(path);
    Walk walk{parts, {}};
    const nlohmann::json* found = walk.from(state, 0);
    if (!found) error = walk.error;
    // Points into `state`, so it is good only while that JSON lives unchanged. `error` is left
    // untouched on success.
    return found;
}

std::string stateDumpText(const nlohmann::json& state) {
    // nlohmann::json keeps object keys sorted, so the order of insertion does not show in the
    // text. A change to the indent or the final newline changes the hash of every dump.
    return state.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::uint64_t stateHash(std::string_view dumpText) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // unsigned char matters: a signed byte 0xC3 would be widened to 0xFFFFFFFFFFFFFFC3 and flip
    // the upper bits too. The multiplication wraps modulo 2^64, as the hash requires.
    for (const unsigned char c : dumpText) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string hashText(std::uint64_t hash) {
    // Two characters for "0x", sixteen digits and the terminating zero. 255 gives
    // 0x00000000000000ff.
    char buf[19];
    std::snprintf(buf, sizeof buf, "0x%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

}  // namespace rowfall
