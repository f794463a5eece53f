#pragma once
// Built-in resources found by path, as the game asks for them ("Sprites/Balls/Default",
// "Fabs/AudioClipsHolder"): pictures name generated sprites; templates are builders that make a
// fresh object tree when first asked for and keep it (inactive) for copying.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/sprites.h"
#include "platform/scene/engine.h"

namespace rf::resources {

/// The picture stored under `path`: "Sprites/Balls/<skin>" names a ball skin, "Sprites/<Shape>" a
/// shape or icon. None when nothing is stored there.
[[nodiscard]] std::optional<SpriteId> sprite(std::string_view path);

using TemplateBuilder = std::function<void(SceneObject& root)>;
/// Registers how the template under `path` is built (components and children on `root`).
void registerTemplate(std::string path, TemplateBuilder builder);
/// The template object under `path`, built on first use in the current engine and kept across
/// scenes, inactive; null if no builder is registered.
[[nodiscard]] SceneObject* templateObject(std::string_view path);

}  // namespace rf::resources
