/*
 * Draws without a window into an ARGB surface through SDL's software renderer, and turns the
 * pixels of a renderer into an image or a PNG. Saving runs as a chain: savePng() calls
 * encodePng(), which takes its pixels from readPixels() and has SDL_image write them into a memory
 * buffer through a set of stream callbacks. The file is written only once the encoded bytes are
 * known to be complete. Failures come back as null, false or an empty image, with the reason
 * logged or handed to the caller.
 */
#include "platform/render/surface_target.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/log/log.h"
#include "platform/store/files.h"

namespace rf {

std::unique_ptr<SurfaceTarget> SurfaceTarget::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        log::error("render: refusing a {}x{} headless target", width, height);
        return nullptr;
    }
    // Owned from here on, so a later failure return lets the destructor free whatever was already
    // made.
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

bool SurfaceTarget::copyOpaqueFrame() {
    if (!opaque_) {
        opaque_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width_, height_);
        if (!opaque_) {
            log::error("render: no {}x{} texture to copy ({})", width_, height_, SDL_GetError());
            return false;
        }
        std::vector<std::uint32_t> px(std::size_t(width_) * std::size_t(height_));
        // Gives the pixels varied colours with alpha forced to 255: i = 0 yields 0xFF000000 and i
        // = 1 yields 0xFF9E3779.
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
        SDL_UpdateTexture(opaque_, nullptr, px.data(), width_ * 4);
        SDL_SetTextureBlendMode(opaque_, SDL_BLENDMODE_NONE);
    }
    return SDL_RenderCopy(renderer_, opaque_, nullptr, nullptr) == 0;
}

SurfaceTarget::~SurfaceTarget() {
    // The renderer goes first because it draws into surface_.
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
    // RGBA8888 is a packed format, so each value reads as 0xRRGGBBAA, the layout Image uses,
    // whatever the byte order of the machine.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, px.data(), w * 4) != 0) {
        log::warn("render: could not read pixels ({})", SDL_GetError());
        return img;
    }
    for (auto& p : px) p |= 0xFFu;
    // The size is set only after a successful read, so a failed image stays 0x0 with no pixels.
    img.w = w;
    img.h = h;
    img.rgba = std::move(px);
    return img;
}

namespace {

// A growing buffer the image library writes the PNG into, so every byte of the file is written by
// the game's own checked, atomic file write, not by a library that ignores a full disk.
struct PngBuffer {
    std::string bytes;
    std::size_t at = 0;
};

Sint64 bufferSize(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<PngBuffer*>(rw->hidden.unknown.data1)->bytes.size());
}

// Moves the write position and returns it, or -1 for a position before the start. Going past the
// end is allowed: the next bufferWrite() grows the string and fills the gap with zeros.
Sint64 bufferSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* b = static_cast<PngBuffer*>(rw->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET   ? 0
                        : whence == RW_SEEK_CUR ? static_cast<Sint64>(b->at)
                                                : static_cast<Sint64>(b->bytes.size());
    const Sint64 to = base + offset;
    if (to < 0) return -1;
    b->at = static_cast<std::size_t>(to);
    return to;
}

std::size_t bufferRead(SDL_RWops*, void*, std::size_t, std::size_t) { return 0; }

// Overwrites or extends at the current position: with 10 bytes held and the position at 8, writing
// 4 bytes grows the string to 12. Returns the number of objects, not bytes, as SDL expects.
std::size_t bufferWrite(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
    auto* b = static_cast<PngBuffer*>(rw->hidden.unknown.data1);
    if (size == 0 || count == 0) return 0;
    const std::size_t n = size * count;
    if (b->at + n > b->bytes.size()) b->bytes.resize(b->at + n);
    std::memcpy(b->bytes.data() + b->at, data, n);
    b->at += n;
    return count;
}

// Frees only the stream object; the PngBuffer belongs to encodePng(), which still reads it after
// the close.
int bufferClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

// A complete PNG ends with its IEND chunk: anything else is a cut-off image.
bool endsWithIend(const std::string& png) {
    static constexpr char kIend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', '\xae', 'B', '`', '\x82'};
    // The length is passed explicitly because the trailer starts with zero bytes, which would end
    // a C string comparison at once.
    return png.size() > sizeof kIend && png.compare(png.size() - sizeof kIend, sizeof kIend, kIend, sizeof kIend) == 0;
}

}  // namespace

std::optional<std::string> encodePng(SDL_Renderer* renderer, std::string& error) {
    Image img = readPixels(renderer);
    if (img.rgba.empty()) {
        error = "cannot read the window's pixels";
        return std::nullopt;
    }
    // The surface borrows img's pixels without copying them, so img has to outlive it.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.w, img.h, 32, img.w * 4, SDL_PIXELFORMAT_RGBA8888);
    if (!s) {
        error = std::string("cannot wrap the pixels (") + SDL_GetError() + ")";
        return std::nullopt;
    }
    PngBuffer buffer;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(s);
        error = "out of memory";
        return std::nullopt;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &buffer;
    rw->size = bufferSize;
    rw->seek = bufferSeek;
    rw->read = bufferRead;
    rw->write = bufferWrite;
    rw->close = bufferClose;
    const bool encoded = IMG_SavePNG_RW(s, rw, /*freedst=*/1) == 0;
    SDL_FreeSurface(s);
    if (!encoded || !endsWithIend(buffer.bytes)) {
        error = std::string("cannot encode the PNG (") + (encoded ? "incomplete" : IMG_GetError()) + ")";
        return std::nullopt;
    }
    // The explicit move is needed because a member of a local variable is not moved automatically
    // on return.
    return std::move(buffer.bytes);
}

bool savePng(SDL_Renderer* renderer, const std::string& path, std::string* error) {
    std::string why;
    const std::optional<std::string> png = encodePng(renderer, why);
    // Whichever step fails leaves its reason in `why`; the write is not tried without a PNG.
    if (!png || !files::writeFileAtomically(path, *png, why)) {
        log::warn("render: screenshot {} not written: {}", path, why);
        if (error) *error = why;
        return false;
    }
    return true;
}

}  // namespace rf
