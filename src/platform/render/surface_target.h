#pragma once
// Headless drawing: a software renderer on a plain surface (no window, no video subsystem),
// plus reading a renderer's pixels back and saving them as PNG. Windowed runs save from the
// window's renderer with the same functions.
#include <memory>
#include <optional>
#include <string>

#include "platform/render/sprites.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace rf {

class SurfaceTarget {
  public:
    /// Null (with a log line) if the size is unusable or SDL refuses.
    [[nodiscard]] static std::unique_ptr<SurfaceTarget> create(int width, int height);
    ~SurfaceTarget();
    SurfaceTarget(const SurfaceTarget&) = delete;
    SurfaceTarget& operator=(const SurfaceTarget&) = delete;

    [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
    [[nodiscard]] SDL_Surface* surface() const { return surface_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    /// Copies one opaque window-sized texture over the whole target: the least any drawn frame
    /// costs, the yardstick drawing costs are measured against. False (with a log line) on failure.
    bool copyOpaqueFrame();

    static constexpr int kMaxSide = 8192;

  private:
    SurfaceTarget() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* opaque_ = nullptr;  // made at the first copyOpaqueFrame
    int width_ = 0;
    int height_ = 0;
};

/// What the renderer has drawn so far, as an opaque image (alpha forced to 255). Empty on failure.
[[nodiscard]] Image readPixels(SDL_Renderer* renderer);

/// The renderer's pixels as a complete PNG file in memory; nullopt with `error` set on failure.
[[nodiscard]] std::optional<std::string> encodePng(SDL_Renderer* renderer, std::string& error);
/// Writes the renderer's pixels to `path` as PNG through the checked atomic file write: a full disk
/// or a cut-off image fails (with the reason in `error`, when given), never leaves half a file.
[[nodiscard]] bool savePng(SDL_Renderer* renderer, const std::string& path, std::string* error = nullptr);

}  // namespace rf
