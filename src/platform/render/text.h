#pragma once
// Text: SDL2_ttf with the DejaVu fonts. TextSystem owns the library and the fonts (one per pixel
// size and weight); TextCache keeps rendered labels as textures of one renderer; CachedText is
// the small value a label component owns.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;  // same declaration as SDL_ttf.h

namespace rf {

class Painter;
class Run;

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };
/// Which point of the text block the anchor names: Left/Top is its top-left corner.
struct TextAlignment {
    HAlign h = HAlign::Centre;
    VAlign v = VAlign::Middle;
};

/// Owns SDL_ttf (initialised once) and the open fonts. At most one is active at a time in a run
/// (rf::Run), the first made; text drawn while none is active draws nothing.
class TextSystem {
  public:
    TextSystem();
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    /// The current run's live text system, or null.
    [[nodiscard]] static TextSystem* active();

    /// A usable font file was found and opened.
    [[nodiscard]] bool available() const { return !regular_.empty(); }
    [[nodiscard]] const std::string& fontPath(bool bold) const {
        return bold && !bold_.empty() ? boldPath_ : regularPath_;
    }

    /// Size of the text block in pixels: the widest line by the line count; zero when unavailable.
    [[nodiscard]] Vec2 measure(std::string_view text, int sizePx, bool bold);
    /// White text with alpha, lines split at '\n' and aligned within the block. The caller frees
    /// the surface. Null for empty text or when no font is available.
    [[nodiscard]] SDL_Surface* render(std::string_view text, int sizePx, bool bold, HAlign align);
    /// How many times render() produced a surface; lets tests see the caches working.
    [[nodiscard]] std::size_t renderCount() const { return renderCount_; }

    /// Pixel sizes are clamped to this range.
    static int clampSize(float sizePx);

  private:
    struct FontKey {
        int size;
        bool bold;
        auto operator<=>(const FontKey&) const = default;
    };
    TTF_Font* font(int sizePx, bool bold);
    bool loadFile(const std::string& path, std::vector<unsigned char>& out);

    Run* run_;  // the run it is active in
    bool ownsInit_ = false;
    bool warnedUnavailable_ = false;
    std::vector<unsigned char> regular_;
    std::vector<unsigned char> bold_;
    std::string regularPath_;
    std::string boldPath_;
    std::map<FontKey, TTF_Font*> fonts_;
    std::size_t renderCount_ = 0;
};

/// A rendered label on one renderer.
struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
};

/// Rendered labels keyed by their content, so a label is rendered once and every label showing
/// the same text shares it. Entries nobody drew for a while are freed.
class TextCache {
  public:
    explicit TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The texture for this content, rendered now if it is not cached. Null if there is nothing to draw.
    /// With `tint` (RGBA bytes, not white), a texture of its own with the tint multiplied in.
    [[nodiscard]] const TextTexture* get(std::string_view text, int sizePx, bool bold, HAlign align,
                                         std::uint32_t tint = 0xFFFFFFFFu);
    /// Whether this content drawn in `tint` gets (or has) a texture of its own with the tint
    /// multiplied in: once the same content and tint were drawn in the frame before.
    bool bakeTint(std::string_view text, int sizePx, bool bold, HAlign align, std::uint32_t tint);
    /// Starts a new frame: frees entries not used for `kKeepFrames` frames.
    void nextFrame();
    [[nodiscard]] std::size_t size() const { return entries_.size(); }

    static constexpr std::uint64_t kKeepFrames = 120;
    static constexpr std::size_t kMaxEntries = 4096;

  private:
    struct Entry {
        TextTexture tex;
        std::uint64_t lastUsed = 0;
    };
    void evictOldest();
    /// Builds the lookup key of this content in key_.
    void makeKey(std::string_view text, int sizePx, bool bold, HAlign align, std::uint32_t tint);
    bool has(std::string_view text, int sizePx, bool bold, HAlign align, std::uint32_t tint);

    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, std::uint64_t> seen_;  // frame a tinted content was last drawn tinted
    std::string key_;                                      // reused to build lookup keys
    std::uint64_t frame_ = 0;
    bool warnedTexture_ = false;
};

/// What a label component owns: its text, pixel size and weight. Drawing goes through the
/// painter's cache, so the texture is rendered again only when one of the three changes.
class CachedText {
  public:
    CachedText() = default;
    explicit CachedText(std::string text, float sizePx = 32.0f, bool bold = false);

    /// Returns true when the content changed.
    bool set(std::string_view text, float sizePx, bool bold = false);
    bool setText(std::string_view text) { return set(text, size_, bold_); }

    [[nodiscard]] const std::string& text() const { return text_; }
    [[nodiscard]] float sizePx() const { return size_; }
    [[nodiscard]] bool bold() const { return bold_; }

    void draw(Painter& painter, Vec2 anchorPx, TextAlignment alignment, Color color, float scale = 1.0f) const;
    /// Block size in pixels at scale 1 (zero without an active text system).
    [[nodiscard]] Vec2 measure() const;

  private:
    std::string text_;
    float size_ = 32.0f;
    bool bold_ = false;
    mutable bool measured_ = false;
    mutable Vec2 measure_{};
};

}  // namespace rf
