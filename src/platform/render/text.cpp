/*
 * Loads the DejaVu fonts into memory, measures and renders text with SDL_ttf, and keeps the
 * resulting textures between frames. A label goes from TextCache::get() to the run's active
 * TextSystem, which renders it white on a surface; the cache then multiplies in a tint if asked
 * and uploads the result. Cache entries age by a frame counter, so nextFrame() has to be called
 * once per frame for unused textures to be released. CachedText holds one label with its measured
 * size and asks the active system only when that size is unknown.
 */
#include "platform/render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/core/run.h"
#include "platform/log/log.h"
#include "platform/render/painter.h"
#include "platform/render/tint.h"

namespace rf {

namespace {

// The active text system of a run (rf::Run): each app draws with its own.
struct ActiveText {
    TextSystem* system = nullptr;
};

// SDL_ttf keeps one FreeType library for the process, which is not safe to use from two threads at
// once: every call into it is made under this lock (two apps in one process each have a system).
std::recursive_mutex& ttfLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Fonts bigger than this are not fonts we ship with or expect.
constexpr std::uintmax_t kMaxFontBytes = 64u * 1024u * 1024u;

std::vector<std::string> fontCandidates(const char* file) {
    std::vector<std::string> out;
    // The directory from the environment comes first, so it wins over the system ones; an empty
    // value is ignored.
    if (const char* dir = std::getenv("ROWFALL_FONT_DIR"); dir && *dir) out.push_back(std::string(dir) + "/" + file);
    static constexpr std::array<const char*, 9> kDirs{"/usr/share/fonts/truetype/dejavu",
                                                      "/usr/share/fonts/dejavu",
                                                      "/usr/share/fonts/TTF",
                                                      "/usr/share/fonts/truetype",
                                                      "/usr/local/share/fonts",
                                                      "/usr/share/fonts",
                                                      "/Library/Fonts",
                                                      "/System/Library/Fonts/Supplemental",
                                                      "C:/Windows/Fonts"};
    for (const char* d : kDirs) out.push_back(std::string(d) + "/" + file);
    return out;
}

// A trailing newline counts as starting another line: "a" is 1 line, "a\n" is 2, and empty text is
// 1.
int lineCount(std::string_view text) { return 1 + int(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// ---------------------------------------------------------------- TextSystem

TextSystem::TextSystem() : run_(&Run::current()) {
    const std::lock_guard lock(ttfLock());
    // SDL_ttf counts its initialisations, so each system takes and gives back one.
    if (TTF_Init() != 0) {
        log::error("text: SDL_ttf could not start ({}); labels will not be drawn", TTF_GetError());
        // Leaves ownsInit_ unset and the font data empty, and this system never becomes the active
        // one.
        return;
    }
    ownsInit_ = true;
    for (const std::string& path : fontCandidates("DejaVuSans.ttf")) {
        // The first candidate that loads wins, and loadFile() leaves regular_ alone when a file is
        // rejected.
        if (loadFile(path, regular_)) {
            regularPath_ = path;
            break;
        }
    }
    for (const std::string& path : fontCandidates("DejaVuSans-Bold.ttf")) {
        if (loadFile(path, bold_)) {
            boldPath_ = path;
            break;
        }
    }
    if (regular_.empty() && !bold_.empty()) {  // one weight is enough to show something
        regular_ = bold_;
        regularPath_ = boldPath_;
    }
    if (regular_.empty()) log::error("text: no DejaVu Sans font found; labels will not be drawn");
    TextSystem*& active = run_->get<ActiveText>().system;
    // The first system created in a run stays the active one; later ones do not displace it.
    if (!active) active = this;
}

TextSystem::~TextSystem() {
    const std::lock_guard lock(ttfLock());
    // Fonts must be closed before TTF_Quit(), and while the font data they read from still exists.
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    if (ownsInit_) TTF_Quit();
    // Uses the run remembered at construction, since another run may be current by now.
    TextSystem*& active = run_->get<ActiveText>().system;
    if (active == this) active = nullptr;
}

TextSystem* TextSystem::active() { return Run::current().get<ActiveText>().system; }

// Rounds to a whole pixel size from 4 to 400: 17.6 gives 18, 2 gives 4 and NaN gives 4. The inner
// clamp keeps huge or infinite values within what lround and int can hold, so 1e9 becomes 1e6 and
// then 400.
int TextSystem::clampSize(float sizePx) {
    if (std::isnan(sizePx)) return 4;
    return std::clamp(int(std::lround(std::clamp(sizePx, -1e6f, 1e6f))), 4, 400);
}

bool TextSystem::loadFile(const std::string& path, std::vector<unsigned char>& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    // The upper limit also keeps the size within the int that SDL_RWFromConstMem takes.
    if (ec || bytes == 0 || bytes > kMaxFontBytes) {
        log::warn("text: skipping font {} (size {})", path, ec ? 0 : bytes);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data(static_cast<std::size_t>(bytes));
    if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(bytes))) {
        log::warn("text: could not read font {}", path);
        return false;
    }
    // Make sure SDL_ttf accepts it before settling on this file.
    TTF_Font* probe = TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), int(data.size())), 1, 16);
    if (!probe) {
        log::warn("text: {} is not a usable font ({})", path, TTF_GetError());
        return false;
    }
    TTF_CloseFont(probe);
    out = std::move(data);
    return true;
}

// Returns the open font for this size and weight, opening it on first use, or null. It takes no
// lock itself: measure() and render() hold ttfLock() around the call.
TTF_Font* TextSystem::font(int sizePx, bool bold) {
    if (!available()) {
        if (!warnedUnavailable_) log::warn("text: drawing text without a font; nothing is drawn");
        warnedUnavailable_ = true;
        return nullptr;
    }
    const FontKey key{sizePx, bold};
    // May return a remembered null for a size that failed to open.
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const bool haveBold = !bold_.empty();
    const std::vector<unsigned char>& data = bold && haveBold ? bold_ : regular_;
    // SDL_ttf goes on reading glyphs from this memory while the font is open, so regular_ and
    // bold_ must not change or be freed while fonts_ holds open fonts.
    TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), int(data.size())), 1, sizePx);
    if (!f) {
        log::warn("text: could not open the font at {} px ({})", sizePx, TTF_GetError());
    } else {
        // Without a bold file, SDL_ttf thickens the regular glyphs instead.
        if (bold && !haveBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    fonts_[key] = f;  // a failure is remembered too, so it is not retried every frame
    return f;
}

Vec2 TextSystem::measure(std::string_view text, int sizePx, bool bold) {
    const std::lock_guard lock(ttfLock());
    TTF_Font* f = font(sizePx, bold);
    if (!f || text.empty()) return {};
    int widest = 0;
    std::size_t start = 0;
    std::string line;
    // The <= lets a trailing newline yield a last, empty line: for "ab\n" start goes 0, 3, 4, and
    // the loop ends at 4.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        line.assign(text.substr(start, end - start));
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
        start = end + 1;
    }
    const int lines = lineCount(text);
    // Line skip separates the lines and the last one adds its full height: 3 lines with a skip of
    // 20 and a height of 19 make 59.
    const int height = lines == 1 ? TTF_FontHeight(f) : (lines - 1) * TTF_FontLineSkip(f) + TTF_FontHeight(f);
    return {float(widest), float(height)};
}

// Renders in white so that a tint can be multiplied in later. The caller owns the returned surface
// and must free it; null means there is nothing to draw.
SDL_Surface* TextSystem::render(std::string_view text, int sizePx, bool bold, HAlign align) {
    const std::lock_guard lock(ttfLock());
    TTF_Font* f = font(sizePx, bold);
    if (!f || text.empty()) return nullptr;
    const std::string s(text);
    SDL_Surface* surface = nullptr;
    const SDL_Color white{255, 255, 255, 255};
    if (lineCount(text) == 1) {
        surface = TTF_RenderUTF8_Blended(f, s.c_str(), white);
    } else {
        // The font object is shared by labels of the same size and weight, so the alignment is set
        // again before each wrapped render.
        TTF_SetFontWrappedAlign(f, align == HAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == HAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                            : TTF_WRAPPED_ALIGN_CENTER);
        surface = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), white, 0);  // 0: break at '\n' only
    }
    if (!surface) return nullptr;  // e.g. only whitespace, or nothing the font can show
    ++renderCount_;
    return surface;
}

// ---------------------------------------------------------------- tints

void multiplyTint(SDL_Surface* s, std::uint32_t tint) {
    // The tint is packed 0xRRGGBBAA while the surface pixels are 0xAARRGGBB, hence the different
    // shifts. Pixel 0x80FFFFFF with tint 0xFF800080 becomes 0x40FF8000: alpha is 128 * 128 / 255 =
    // 64.
    const std::uint32_t tr = tint >> 24, tg = (tint >> 16) & 0xFFu, tb = (tint >> 8) & 0xFFu, ta = tint & 0xFFu;
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped in bytes by pitch, which may be larger than the width times four.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = (p >> 24) * ta / 255u, r = ((p >> 16) & 0xFFu) * tr / 255u;
            const std::uint32_t g = ((p >> 8) & 0xFFu) * tg / 255u, b = (p & 0xFFu) * tb / 255u;
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

// ---------------------------------------------------------------- TextCache

TextCache::~TextCache() {
    // The cache has to go before its renderer does, because destroying a renderer frees its
    // textures as well.
    for (auto& [key, e] : entries_)
        if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
}

// Returns the texture for this label, rendering it on a miss, or null if there is nothing to draw.
// The cache keeps ownership, and the pointer is good only until the entry is dropped by
// nextFrame() or by an eviction in a later get().
const TextTexture* TextCache::get(std::string_view text, int sizePx, bool bold, HAlign align, std::uint32_t tint) {
    TextSystem* ts = TextSystem::active();
    if (!ts || text.empty()) return nullptr;
    makeKey(text, sizePx, bold, align, tint);
    if (auto it = entries_.find(key_); it != entries_.end()) {
        // Marks the entry as used in this frame, which is what keeps nextFrame() from dropping it.
        it->second.lastUsed = frame_;
        return it->second.tex.texture ? &it->second.tex : nullptr;
    }
    if (entries_.size() >= kMaxEntries) evictOldest();
    Entry entry;
    entry.lastUsed = frame_;
    if (SDL_Surface* surface = ts->render(text, sizePx, bold, align)) {
        // The tint goes in before the upload, while the pixels are still in main memory.
        if (tint != kUntinted) multiplyTint(surface, tint);
        entry.tex.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        entry.tex.w = surface->w;
        entry.tex.h = surface->h;
        SDL_FreeSurface(surface);
        if (entry.tex.texture) {
            SDL_SetTextureBlendMode(entry.tex.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(entry.tex.texture, SDL_ScaleModeLinear);
        } else if (!warnedTexture_) {
            log::warn("text: could not create a label texture ({})", SDL_GetError());
            warnedTexture_ = true;
        }
    }
    // Stored even without a texture, so a label that cannot be rendered is not tried again on each
    // draw while its entry lasts.
    auto [it, inserted] = entries_.emplace(key_, entry);
    return it->second.tex.texture ? &it->second.tex : nullptr;
}

void TextCache::makeKey(std::string_view text, int sizePx, bool bold, HAlign align, std::uint32_t tint) {
    // Alignment only matters once there are several lines.
    const bool multiLine = text.find('\n') != std::string_view::npos;
    // Builds the key in the shared key_ member: "Go" at 24 px, bold, one line and untinted becomes
    // "Go", a zero byte, then "24b-". A tint adds its four raw bytes.
    key_.assign(text);
    key_.push_back('\0');
    key_ += std::to_string(sizePx);
    key_.push_back(bold ? 'b' : 'r');
    key_.push_back(multiLine ? char('0' + int(align)) : '-');
    if (tint != kUntinted) key_.append(reinterpret_cast<const char*>(&tint), sizeof tint);
}

// Leaves the built key in key_, which bakeTint() relies on, and does not refresh the entry's age.
bool TextCache::has(std::string_view text, int sizePx, bool bold, HAlign align, std::uint32_t tint) {
    makeKey(text, sizePx, bold, align, tint);
    return entries_.count(key_) != 0;
}

bool TextCache::bakeTint(std::string_view text, int sizePx, bool bold, HAlign align, std::uint32_t tint) {
    // As for sprites: a colour that stays is multiplied into a texture of its own; one that fades
    // or pulses keeps the white texture and the tinted copy.
    if (tint == kUntinted) return false;
    if (has(text, sizePx, bold, align, tint)) return true;
    // Changing labels and colours would let this map grow without end; clearing it only delays
    // baking until a label has been seen in two successive frames again.
    if (seen_.size() > kMaxEntries) seen_.clear();
    auto [it, added] = seen_.try_emplace(key_, frame_);
    // A first sighting, or a repeat within the same frame, says nothing yet about whether the
    // colour stays.
    if (added || it->second == frame_) return false;
    // True only when the same label and tint were also asked for in the previous frame: seen in
    // frames 10 and 11 it bakes at 11, seen in 10 and 13 it does not bake at 13.
    const bool drawnLastFrame = it->second + 1 == frame_;
    it->second = frame_;
    return drawnLastFrame;
}

void TextCache::nextFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // An entry last used in frame f survives up to frame f + kKeepFrames and goes in the one
        // after.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.tex.texture) SDL_DestroyTexture(it->second.tex.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// Scans the whole cache for the smallest lastUsed; on a tie the first entry met goes.
void TextCache::evictOldest() {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
    if (oldest == entries_.end()) return;
    if (oldest->second.tex.texture) SDL_DestroyTexture(oldest->second.tex.texture);
    entries_.erase(oldest);
}

// ---------------------------------------------------------------- CachedText

CachedText::CachedText(std::string text, float sizePx, bool bold)
    : text_(std::move(text)), size_(sizePx), bold_(bold) {}

// Returns whether anything changed. Setting the same values again keeps the measured size, so it
// is cheap to call every frame.
bool CachedText::set(std::string_view text, float sizePx, bool bold) {
    if (text == text_ && sizePx == size_ && bold == bold_) return false;
    text_.assign(text);
    size_ = sizePx;
    bold_ = bold;
    measured_ = false;
    return true;
}

void CachedText::draw(Painter& painter, Vec2 anchorPx, TextAlignment alignment, Color color, float scale) const {
    painter.text(text_, size_, anchorPx, alignment, color, bold_, scale);
}

Vec2 CachedText::measure() const {
    if (measured_) return measure_;
    TextSystem* ts = TextSystem::active();
    // Not remembered as measured, so a later call can still succeed once a system with a font is
    // active.
    if (!ts || !ts->available()) return {};
    // Measures at the clamped whole-pixel size, without the scale that draw() takes.
    measure_ = ts->measure(text_, TextSystem::clampSize(size_), bold_);
    measured_ = true;
    return measure_;
}

}  // namespace rf
