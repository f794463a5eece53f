#include "app/icon.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "content/palette.h"
#include "platform/render/painter.h"
#include "platform/render/surface_target.h"
#include "platform/ui/ui.h"

namespace rowfall {

namespace {

namespace pal = ui_palette;

/// One icon, `n` pixels square: everything is laid out in hundredths of the side.
bool drawIcon(int n, const std::string& path, std::string& error) {
    auto target = rf::SurfaceTarget::create(n, n);
    if (!target) {
        error = "cannot make a " + std::to_string(n) + " px image";
        return false;
    }
    rf::Painter painter(target->renderer());
    const float u = float(n) / 100.0f;
    const auto at = [u](float x, float y) { return rf::Vec2{x * u, y * u}; };
    painter.clear(pal::kPanel);
    painter.roundedRect(at(50, 50), at(90, 90), 16 * u, pal::kBackground);
    // Bricks in the theme's colours, one missing where the shot goes through.
    const rf::Color bricks[] = {rf::Color::hex(0xEF5350), rf::Color::hex(0xFFCA28), rf::Color::hex(0x26C6DA),
                                rf::Color::hex(0x7E57C2), rf::Color::hex(0x66BB6A)};
    for (int i = 0; i < 3; ++i) painter.roundedRect(at(24 + 26 * float(i), 24), at(22, 22), 5 * u, bricks[i]);
    painter.roundedRect(at(24, 50), at(22, 22), 5 * u, bricks[3]);
    painter.roundedRect(at(76, 50), at(22, 22), 5 * u, bricks[4]);
    // The aim: dots from the ball up between the bricks, and the ball on the launch line.
    for (int i = 0; i < 4; ++i) painter.circle(at(50 + 3.0f * float(i), 72 - 9.0f * float(i)), 2.6f * u, pal::kText);
    painter.circle(at(47, 82), 7 * u, pal::kText);
    painter.flush();
    return rf::savePng(target->renderer(), path, &error);
}

}  // namespace

int exportIcons(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const int size : kIconSizes) {
        const std::string path = (std::filesystem::path(dir) / ("rowfall-" + std::to_string(size) + ".png")).string();
        std::string error;
        if (!drawIcon(size, path, error)) {
            std::fprintf(stderr, "rowfall: cannot write the icon %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace rowfall
