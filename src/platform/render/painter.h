#pragma once
// Immediate-mode 2D drawing into an SDL_Renderer, in SDL pixels (origin top-left, y down).
// Works the same on a window's accelerated renderer and on the headless software one.
//
// What keeps a frame cheap:
//   - upright sprites come from atlas pages holding each sprite at the very size it is drawn, so
//     the software renderer copies pixels instead of scaling (and filtering) every sprite again
//   - inside a Painter::Batch, consecutive sprites from one atlas page go to the renderer as one
//     geometry call (the software renderer turns it back into plain copies)
//   - cachedPicture() keeps something expensive to rasterise (a soft shadow) as a texture
//   - on a target whose pixels stay from one frame to the next, a retained frame draws again only
//     where this frame's drawing differs from the last one's (painter_retained.cpp)
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/sprites.h"
#include "platform/render/text.h"
#include "platform/render/tint.h"

// SDL stays out of the header: the game draws through Painter and never names SDL itself.
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace rf {

/// A rectangle of whole pixels, origin top-left.
struct PixelBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

/// One piece of text as it was drawn: its block in output pixels (origin top-left, y down), the
/// type size it showed at (the font's pixel size times any scale) and its colour.
struct DrawnText {
    std::string text;
    Vec2 topLeft{};
    Vec2 size{};
    float sizePx = 0.0f;
    Color color{};
};

enum class FillMode {
    Horizontal,  // left to right
    Radial360,   // clockwise from twelve o'clock
};

/// The renderer must outlive the painter, which frees its textures on destruction.
class Painter {
  public:
    explicit Painter(SDL_Renderer* renderer, SpriteCatalogue& catalogue = SpriteCatalogue::shared());
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
    [[nodiscard]] Vec2 outputSize() const;

    /// While one is alive, upright sprites wait in a queue that goes to the renderer as one call
    /// per run of sprites on the same atlas page; any other drawing, and the end of the batch,
    /// sends the queue first. Draws outside a batch go out at once.
    class Batch {
      public:
        explicit Batch(Painter& p) : painter_(p) { ++painter_.batchDepth_; }
        ~Batch() {
            if (--painter_.batchDepth_ == 0) painter_.flush();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        Painter& painter_;
    };
    /// Sends the queued sprites to the renderer.
    void flush();

    /// Fills the whole target and starts a frame (the text cache ages its entries here).
    void clear(Color color);

    /// A sprite centred at `centrePx`, `sizePx` wide and tall (a negative side mirrors it),
    /// turned `rotationDeg` counter-clockwise as seen on screen and multiplied by `tint`.
    void sprite(SpriteId id, Vec2 centrePx, Vec2 sizePx, float rotationDeg, Color tint);
    /// Only the first `fillAmount` (0..1) of the sprite, for progress bars and timers.
    void spriteFilled(SpriteId id, Vec2 centrePx, Vec2 sizePx, float rotationDeg, Color tint, float fillAmount,
                      FillMode mode);

    /// Anti-aliased rectangle whose corners stay round at any size (radius clamped to half the short side).
    void roundedRect(Vec2 centrePx, Vec2 sizePx, float cornerRadiusPx, Color color);
    void circle(Vec2 centrePx, float radiusPx, Color color);
    /// A stroke from a to b; lines thinner than a pixel fade instead of vanishing.
    void line(Vec2 a, Vec2 b, float widthPx, Color color, bool roundCaps = false);
    /// Any convex outline, anti-aliased. Points in order, either winding.
    void convexPolygon(const std::vector<Vec2>& points, Color color);

    /// Text through the painter's cache (see CachedText for labels that keep their text).
    void text(std::string_view text, float sizePx, Vec2 anchorPx, TextAlignment alignment, Color color,
              bool bold = false, float scale = 1.0f);

    /// From now on every text drawn is also added to `log` (null stops it): checks of what a frame
    /// showed (type sizes, contrast) read it.
    void logTexts(std::vector<DrawnText>* log) { textLog_ = log; }
    [[nodiscard]] std::vector<DrawnText>* textLog() const { return textLog_; }
    /// Texts are logged but not drawn while hidden: a picture of what lies behind them.
    void hideTexts(bool hidden) { textsHidden_ = hidden; }
    /// While set, the n-th text logged (counting the log's entries) is drawn opaque in ink(n), and
    /// texts left out of the log (shadows) not at all: pictures in different inks tell which pixels
    /// each text's glyphs cover. Empty draws texts as they are.
    void inkTexts(std::function<Color(std::size_t)> ink) { textInk_ = std::move(ink); }

    /// Restricts drawing to a rectangle until unclip().
    void clip(Vec2 topLeftPx, Vec2 sizePx);
    void unclip();

    /// A picture the size of `where` drawn once by `paint` into a texture cleared to `ground` (give
    /// the colour the picture is mostly made of, with alpha 0, so its soft edges keep that colour),
    /// then copied into `where`. `paint` draws with this painter in the picture's own pixels. The
    /// same `key` must always mean the same picture; pictures not shown for a while are freed.
    /// Returns false (drawing nothing) when the renderer cannot draw into textures; the caller
    /// then draws directly.
    bool cachedPicture(std::uint64_t key, PixelBox where, Color ground, const std::function<void(Painter&)>& paint);

    /// Retained drawing, for a target whose pixels stay from one frame to the next (the software
    /// renderer's window): between beginRetainedFrame() and endRetainedFrame() the drawing calls
    /// are noted instead of drawn; the end compares them with the last frame's and draws again,
    /// clipped to where they differ, every call that touches those places. The pixels come out as
    /// a full draw would make them. True if anything was drawn (the frame must be shown).
    void beginRetainedFrame();
    bool endRetainedFrame();
    /// The target's pixels no longer hold the last frame (a resize, a screenshot drawn into it):
    /// the next retained frame draws everything.
    void forgetRetainedFrame() { retainedValid_ = false; }
    /// Between beginRetainedFrame() and endRetainedFrame().
    [[nodiscard]] bool retaining() const { return recording_; }
    /// Pixels drawn again by the last retained frame (the whole target for a full draw).
    [[nodiscard]] long retainedPixelsDrawn() const { return retainedPixels_; }

    /// Layered frames, for the software renderer drawing a whole frame anew (not a retained one):
    /// between beginLayeredFrame() and endLayeredFrame() the drawing calls are noted; the end
    /// draws the steady ones (not noted as moving) into a picture of the whole target, again only
    /// where they differ from the last frame's, copies it, and draws the moving ones over it.
    /// A steady call after a moving one joins the picture when nothing drawn between them touches
    /// it, so the pixels come out as a full draw would make them. beginLayeredFrame() returns
    /// false (and notes nothing) where layers do not pay or cannot work: draw as usual then.
    bool beginLayeredFrame();
    void endLayeredFrame();
    /// What is drawn from now on moves nearly every frame (a ball in flight): kept out of the picture.
    void setMoving(bool moving) { moving_ = moving; }
    /// Layered frames on or off (on by default); off, every frame is drawn call by call.
    void useLayers(bool on) { layersOn_ = on; }
    /// Pixels of the steady picture drawn again by the last layered frame.
    [[nodiscard]] long layerPixelsDrawn() const { return layerPixels_; }

    [[nodiscard]] TextCache& textCache() { return textCache_; }
    /// Textures made for sprites: scaled levels, plus the atlas pages.
    [[nodiscard]] std::size_t spriteTextureCount() const { return textures_.size() + pages_.size(); }
    /// Sprite pictures held at their drawn size in the atlas.
    [[nodiscard]] std::size_t atlasEntryCount() const { return atlas_.size(); }
    [[nodiscard]] std::size_t cachedPictureCount() const { return pictures_.size(); }

    static constexpr int kAtlasPageSide = 1024;
    static constexpr int kAtlasMaxEntrySide = 256;
    static constexpr int kAtlasMaxPages = 4;
    static constexpr std::uint64_t kKeepPictureFrames = 120;
    static constexpr std::size_t kMaxPictures = 256;

  private:
    struct AtlasEntry {
        int page = 0;
        PixelBox rect{};
    };
    /// A sprite at one drawn size, with its tint multiplied into the pixels (white: none).
    struct AtlasKey {
        std::uint64_t shape = 0;  // sprite, level, drawn width and height
        std::uint32_t tint = kUntinted;
        bool operator==(const AtlasKey&) const = default;
    };
    struct AtlasKeyHash {
        std::size_t operator()(const AtlasKey& k) const {
            return std::hash<std::uint64_t>()(k.shape ^ (std::uint64_t(k.tint) * 0x9E3779B97F4A7C15ull));
        }
    };
    struct AtlasPage {
        SDL_Texture* texture = nullptr;
        int shelfY = 0;  // top of the shelf being filled
        int shelfH = 0;  // its height so far
        int x = 0;       // next free column on it
    };
    struct Picture {
        SDL_Texture* texture = nullptr;
        int w = 0;
        int h = 0;
        std::uint64_t lastUsed = 0;
    };

    /// One noted drawing call of a retained frame, with the pixels it may touch.
    struct Op {
        enum class Kind : std::uint8_t {
            Clear,
            Sprite,
            Filled,
            RoundedRect,
            Circle,
            Line,
            Polygon,
            Text,
            Clip,
            Unclip,
            Picture
        };
        Op(Kind k, SpriteId s = {}, std::array<float, 10> args = {}, std::uint64_t extra = 0)
            : kind(k), sprite(s), f(args), key(extra) {}
        Kind kind = Kind::Clear;
        SpriteId sprite{};
        std::array<float, 10> f{};
        std::uint64_t key = 0;  // picture key; text: bold, alignment
        std::string text;
        std::vector<Vec2> points;
        PixelBox box{};
        bool moving = false;
        // Layered frames: a steady call split around the moving calls it must lie over. In the
        // picture it is drawn everywhere but here, over the moving calls only here.
        PixelBox cut{};
        bool operator==(const Op& o) const {
            return kind == o.kind && sprite == o.sprite && f == o.f && key == o.key && text == o.text &&
                   points == o.points;
        }
    };
    // Sprites drawn inside a Batch go out as one geometry call, which rounds a little differently
    // from a plain copy: a noted sprite keeps which it was, so drawing it again gives the same pixels.
    static constexpr std::uint64_t kBatchedOp = 1u << 8;
    static constexpr std::uint64_t kBakedOp = 1u << 9;  // drawn from an entry with its tint multiplied in
    void note(Op op);
    void replay(const Op& op);
    void replayWithin(const PixelBox& area, const std::vector<Op>& ops);
    /// Draws `op` within `clip` but outside its cut.
    void replayAround(const Op& op, const PixelBox& clip);
    /// Places where `now` differs from `last` (the same calls but for a run in the middle), or
    /// the whole target.
    std::vector<PixelBox> changedPlaces(const std::vector<Op>& now, const std::vector<Op>& last) const;
    /// Makes the picture's texture if it is missing (drawing `paint` now), without showing it.
    bool preparePicture(std::uint64_t key, PixelBox where, Color ground, const std::function<void(Painter&)>& paint);
    void showPicture(std::uint64_t key, PixelBox where);

    SDL_Texture* texture(SpriteId id, Vec2 sizePx, bool exact = false);
    /// The atlas place of `id` drawn `w` x `h` pixels (made from the level that covers `sizePx`)
    /// with `tint` (RGBA bytes) already multiplied in, or null when it does not fit the atlas.
    const AtlasEntry* atlasEntry(SpriteId id, Vec2 sizePx, int w, int h, std::uint32_t tint = kUntinted);
    /// Whether a sprite drawn with `tint` gets an atlas entry of its own with the tint multiplied
    /// in: once the same sprite, size and tint were drawn in the frame before.
    bool bakeTint(const AtlasKey& key);
    static AtlasKey atlasKey(SpriteId id, Vec2 sizePx, int w, int h, std::uint32_t tint);
    /// The entry of an upright sprite with its tint multiplied in, when it has one or gets one now.
    const AtlasEntry* bakedEntry(SpriteId id, Vec2 sizePx, float rotationDeg, Color tint);
    bool allocateInAtlas(int w, int h, AtlasEntry& out);
    void resetAtlas();
    /// Copies `src` of an atlas page into `dst` (x, y, w, h in pixels), tinted by `tint`.
    void queueQuad(SDL_Texture* page, const float (&dst)[4], const PixelBox& src, Color tint);
    void submit(SDL_Texture* tex);
    void outlineRoundedRect(Vec2 centre, Vec2 half, float radius);

    SDL_Renderer* renderer_;
    SpriteCatalogue& catalogue_;
    std::unordered_map<std::uint32_t, SDL_Texture*> textures_;
    TextCache textCache_;
    bool warnedTexture_ = false;
    bool nearestGeometry_ = false;  // the renderer samples textured triangles without filtering
    bool software_ = false;         // the renderer draws whole pixels: copies snap to them
    bool targetsWork_ = true;       // the renderer can draw into textures
    std::uint64_t frame_ = 0;
    std::vector<DrawnText>* textLog_ = nullptr;
    bool textsHidden_ = false;
    std::function<Color(std::size_t)> textInk_;
    // atlas
    std::unordered_map<AtlasKey, AtlasEntry, AtlasKeyHash> atlas_;
    std::unordered_map<AtlasKey, std::uint64_t, AtlasKeyHash> tintSeen_;  // frame a tint was last drawn untinted
    std::vector<AtlasPage> pages_;
    // batch
    int batchDepth_ = 0;
    SDL_Texture* batchTexture_ = nullptr;
    std::vector<SDL_Vertex> batchVertices_;
    std::vector<int> batchIndices_;
    // pictures
    std::unordered_map<std::uint64_t, Picture> pictures_;
    // scratch buffers reused between calls
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> shape_;    // outline being built by roundedRect/circle/line
    std::vector<Vec2> outline_;  // cleaned copy used by convexPolygon
    // retained frames
    bool recording_ = false;
    bool retainedValid_ = false;
    std::vector<Op> ops_;
    std::vector<Op> lastOps_;
    Vec2 lastOutput_{};
    Vec2 recordingOutput_{};
    long retainedPixels_ = 0;
    // layered frames
    bool layersOn_ = true;
    bool layering_ = false;
    bool moving_ = false;
    SDL_Texture* layer_ = nullptr;  // the steady calls' picture, the size of the target
    Vec2 layerSize_{};
    std::vector<Op> layerOps_;
    std::vector<Op> lastLayerOps_;
    std::vector<Op> overOps_;
    std::vector<PixelBox> blockers_;
    long layerPixels_ = 0;
};

}  // namespace rf
