/*
 * Maps kind names to template fields through one table of member pointers, which both the lookup
 * and the state report walk. A new kind therefore needs a field and a table row, and then both
 * handle it. The ball picture takes a separate path, from the player's preference to a resource
 * name.
 */
#include "content/my_resources.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/resources/resources.h"

namespace rowfall {

namespace {

using TemplateField = rf::Ref<rf::SceneObject> MyResources::*;

// The fourteen kind names a board record or a picker may name, each with the field holding its template.
constexpr std::array<std::pair<std::string_view, TemplateField>, 14> kTemplates{{
    {"Square", &MyResources::SquareTargetTemplate},
    {"Circular", &MyResources::CircularTargetTemplate},
    {"Triangle", &MyResources::TriangleTargetTemplate},
    {"LTriangle", &MyResources::LTriangleTargetTemplate},
    {"RTriangle", &MyResources::RTriangleTargetTemplate},
    {"LTTriangle", &MyResources::LTTriangleTargetTemplate},
    {"RTTriangle", &MyResources::RTTriangleTargetTemplate},
    {"FeatureBall", &MyResources::FeatureBallTemplate},
    {"FeatureCross", &MyResources::FeatureCrossTemplate},
    {"FeatureGuard", &MyResources::FeatureGuardTemplate},
    {"FeatureHorizontal", &MyResources::FeatureHorizontalTemplate},
    {"FeatureMirror", &MyResources::FeatureMirrorTemplate},
    {"FeatureStar", &MyResources::FeatureStarTemplate},
    {"FeatureVertical", &MyResources::FeatureVerticalTemplate},
}};

}  // namespace

// BallTemplate has no row in the table, so it can't be reached by name here. The two error lines
// tell an unknown kind from a known one whose field is unset.
rf::SceneObject* MyResources::GetTemplate(std::string_view name) const {
    for (const auto& [kind, field] : kTemplates) {
        if (kind != name) continue;
        rf::SceneObject* found = (this->*field).get();
        if (found == nullptr) rf::log::error("MyResources: the template for '{}' is not set", name);
        return found;
    }
    rf::log::error("MyResources: no template for kind '{}'", name);
    return nullptr;
}

// The preference is read on each call, so a newly selected skin shows up at the next call without
// any cached state to refresh.
rf::SpriteId MyResources::GetSelectedSprite() const {
    const std::string path = "Sprites/Balls/" + AG::Instance().pref.selectedBall;
    rf::log::debug("path:{}", path);
    return rf::resources::sprite(path).value_or(BallSprite);
}

// Lists the unset kinds in table order; the array is empty, but still present, when all of them
// are set.
void MyResources::report(rf::StateReport& r) const {
    nlohmann::json missing = nlohmann::json::array();
    for (const auto& [kind, field] : kTemplates)
        if (!(this->*field)) missing.push_back(std::string(kind));
    r.object["missingTemplates"] = std::move(missing);
}

}  // namespace rowfall
