#include "app/state_dump.h"

#include <charconv>
#include <exception>
#include <map>
#include <optional>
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
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc{}) return static_cast<double>(v);
    double out = 0.0;
    std::from_chars(buf, end, out);
    return out;
}

nlohmann::json vec3(rf::Vec3 v) { return nlohmann::json::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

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
                const auto it = node.find(joined(parts, i, end));
                if (it == node.end()) continue;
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

nlohmann::json dumpState(rf::Engine& engine) {
    nlohmann::json root = nlohmann::json::object();
    nlohmann::json objects = nlohmann::json::object();

    // Keys first, so a child can name its parent's key.
    std::vector<rf::SceneObject*> dumped;
    std::map<const rf::SceneObject*, std::string> keys;
    std::map<std::string, int, std::less<>> seen;
    for (rf::SceneObject* obj : engine.allObjects()) {
        if (!obj->activeInHierarchy() || obj->destroyed()) continue;
        // "Ball#2" may also be some object's own name: keep counting until the key is free.
        int& count = seen[obj->name()];
        std::string key;
        do {
            ++count;
            key = count == 1 ? obj->name() : obj->name() + "#" + std::to_string(count);
        } while (objects.contains(key));
        objects[key] = nlohmann::json::object();
        keys[obj] = key;
        dumped.push_back(obj);
    }

    for (rf::SceneObject* obj : dumped) {
        nlohmann::json& entry = objects[keys[obj]];
        entry["name"] = obj->name();
        entry["tag"] = obj->tag();
        entry["layer"] = obj->layer();
        entry["active"] = true;
        entry["position"] = vec3(obj->position());
        entry["rotation"] = tidy(obj->rotation());
        entry["scale"] = vec3(obj->localScale());
        if (const rf::SceneObject* parent = obj->parent()) {
            if (const auto it = keys.find(parent); it != keys.end()) entry["parent"] = it->second;
        }
        for (const auto& component : obj->components()) {
            if (!rf::isComponentAlive(component.get())) continue;
            rf::StateReport report{entry, root};
            try {
                component->report(report);
            } catch (const std::exception& e) {
                const rf::Component& failed = *component;
                rf::log::error("state dump: a {} on '{}' failed to report: {}", typeid(failed).name(), obj->name(),
                               e.what());
            }
        }
    }

    root["scene"] = engine.activeSceneName();
    root["timeScale"] = tidy(engine.time().scale());
    root["frame"] = engine.time().frame();
    const rf::Input& in = engine.input();
    static constexpr const char* kFamilies[] = {"generic", "xbox", "playstation", "nintendo"};
    root["input"] = {{"device", in.lastDevice() == rf::InputDevice::Pad ? "pad" : "keyboard"},
                     {"padConnected", in.padConnected()},
                     {"padFamily", kFamilies[static_cast<int>(in.padFamily())]},
                     {"stick", {tidy(in.stick().x), tidy(in.stick().y)}}};
    root["objects"] = std::move(objects);
    return root;
}

const nlohmann::json* findStateValue(const nlohmann::json& state, std::string_view path, std::string& error) {
    const auto parts = splitPath(path);
    Walk walk{parts, {}};
    const nlohmann::json* found = walk.from(state, 0);
    if (!found) error = walk.error;
    return found;
}

}  // namespace rowfall
