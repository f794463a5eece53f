#include "platform/render/surface_target.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <system_error>

#include "platform/log/log.h"

namespace rf {

std::unique_ptr<SurfaceTarget> SurfaceTarget::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        log::error("render: refusing a {}x{} headless target", width, height);
        return nullptr;
    }
    std::unique_ptr<SurfaceTarget> t(new SurfaceTarget());
    t->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!t->surface_) {
        log::error("render: could not create a {}x{} surface ({})", width, height, SDL_GetError());
        return nullptr;
    }
    t->renderer_ = SDL_CreateSoftwareRenderer(t->surface_);
    if (!t->renderer_) {
        log::error("render: could not create the software renderer ({})", SDL_GetError());
        return nullptr;
    }
    t->width_ = width;
    t->height_ = height;
    return t;
}

SurfaceTarget::~SurfaceTarget() {
    if (renderer_) SDL_DestroyRenderer(renderer_);  // frees the renderer's textures too
    if (surface_) SDL_FreeSurface(surface_);
}

Image readPixels(SDL_Renderer* renderer) {
    Image img;
    if (!renderer) return img;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        log::warn("render: no output size to read ({})", SDL_GetError());
        return img;
    }
    std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, px.data(), w * 4) != 0) {
        log::warn("render: could not read pixels ({})", SDL_GetError());
        return img;
    }
    for (auto& p : px) p |= 0xFFu;
    img.w = w;
    img.h = h;
    img.rgba = std::move(px);
    return img;
}

bool savePng(SDL_Renderer* renderer, const std::string& path) {
    Image img = readPixels(renderer);
    if (img.rgba.empty()) return false;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.w, img.h, 32, img.w * 4, SDL_PIXELFORMAT_RGBA8888);
    if (!s) {
        log::warn("render: could not wrap pixels for {} ({})", path, SDL_GetError());
        return false;
    }
    const std::string tmp = path + ".tmp";
    const bool written = IMG_SavePNG(s, tmp.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!written) {
        log::warn("render: could not write {} ({})", tmp, IMG_GetError());
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        log::warn("render: could not move the screenshot into {} ({})", path, ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace rf
