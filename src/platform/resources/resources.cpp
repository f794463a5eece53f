/*
 * Resolves path strings either to sprite ids or to template objects. Sprite lookup is plain prefix
 * matching. Templates need registerTemplate first; templateObject then runs the builder once and
 * later finds the result by name among the engine's objects, so the object tree itself serves as
 * the cache.
 */
#include "platform/resources/resources.h"

#include <map>

#include "platform/log/log.h"

namespace rf::resources {

namespace {
// Made on the first call, so registering from another file's static initialiser works.
std::map<std::string, TemplateBuilder, std::less<>>& builders() {
    static std::map<std::string, TemplateBuilder, std::less<>> b;
    return b;
}
constexpr std::string_view kBallPrefix = "Sprites/Balls/";
constexpr std::string_view kSpritePrefix = "Sprites/";
}  // namespace

std::optional<SpriteId> sprite(std::string_view path) {
    // Must come before the shorter prefix, which ball paths also start with.
    if (path.starts_with(kBallPrefix)) return SpriteId::ballSkin(path.substr(kBallPrefix.size()));
    if (path.starts_with(kSpritePrefix)) {
        const auto id = SpriteId::byName(path.substr(kSpritePrefix.size()));
        if (id && !id->isBallSkin()) return id;
    }
    return std::nullopt;
}

void registerTemplate(std::string path, TemplateBuilder builder) { builders()[std::move(path)] = std::move(builder); }

SceneObject* templateObject(std::string_view path) {
    Engine& engine = Engine::current();
    const std::string name = "Resource:" + std::string(path);
    // Templates are inactive, so the usual finds do not see them; look through every object.
    for (SceneObject* o : engine.allObjects())
        if (o->name() == name && !o->destroyed()) return o;
    auto it = builders().find(path);
    if (it == builders().end()) {
        log::error("resources: nothing stored under '{}'", path);
        return nullptr;
    }
    SceneObject& root = engine.create(name);
    // Switched off before the builder runs, so creation hooks of components added to it stay
    // unrun.
    root.setActive(false);
    root.keepAcrossScenes();
    it->second(root);
    return &root;
}

}  // namespace rf::resources
