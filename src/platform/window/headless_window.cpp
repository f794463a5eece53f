/*
 * Stands in for a real window where there is no display, so a run can be driven entirely by its
 * configuration and by calls. Events queued through simulate reach the listener at the next
 * pumpEvents, and frame times come from the configuration instead of a clock. Nothing is drawn per
 * frame; pictures exist only when screenshot renders one into an offscreen image, which it keeps
 * for later calls.
 */
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/painter.h"
#include "platform/render/surface_target.h"
#include "platform/window/window.h"

namespace rf {

namespace {

class HeadlessWindow final : public Window {
  public:
    explicit HeadlessWindow(const WindowConfig& config)
        : frameSeconds_(config.headlessFrameSeconds),
          sequence_(config.headlessFrameSequence),
          fullscreen_(config.fullscreen) {}

    ~HeadlessWindow() override {
        offscreenPainter_.reset();  // its textures belong to the offscreen renderer
        offscreen_.reset();
    }

    [[nodiscard]] bool headless() const override { return true; }
    void pumpEvents(Input&, WindowListener& listener) override {
        // The queue is emptied before the listener runs, so an event simulated from inside a
        // callback waits for the next pump and cannot disturb this loop.
        const std::vector<WindowEvent> events = std::move(pending_);
        pending_.clear();
        for (const WindowEvent e : events)
            if (const std::optional<bool> background = background_.apply(e)) listener.onWindowPause(*background);
    }
    void simulate(WindowEvent event) override { pending_.push_back(event); }
    [[nodiscard]] bool fullscreen() const override { return fullscreen_; }
    void setFullscreen(bool on) override { fullscreen_ = on; }
    // Steps through the sequence and starts over at its end: {0.1, 0.2} gives 0.1, 0.2, 0.1 and so
    // on. The empty check also keeps the modulo from dividing by zero.
    float frameSeconds() override {
        if (sequence_.empty()) return frameSeconds_;
        const float dt = sequence_[next_];
        next_ = (next_ + 1) % sequence_.size();
        return dt;
    }
    // Callers must expect null here.
    [[nodiscard]] Painter* painter() override { return nullptr; }
    void present() override {}
    bool resize(Input& input, int width, int height, std::string&) override {
        input.setScreenSize({static_cast<float>(width), static_cast<float>(height)});
        return true;
    }

    bool screenshot(Vec2 size, const std::function<void(Painter&)>& draw, const std::string& path,
                    std::string& error) override {
        const int width = static_cast<int>(size.x);
        const int height = static_cast<int>(size.y);
        // The size is cut to whole pixels, so 800.9 reuses an 800 wide image. On a change the
        // painter goes first, as it draws through the old renderer. If creation fails both stay
        // empty and the next call tries again.
        if (!offscreen_ || offscreen_->width() != width || offscreen_->height() != height) {
            offscreenPainter_.reset();
            offscreen_ = SurfaceTarget::create(width, height);
            if (!offscreen_) {
                error = "cannot create an offscreen image for the screenshot";
                return false;
            }
            offscreenPainter_ = std::make_unique<Painter>(offscreen_->renderer());
        }
        draw(*offscreenPainter_);
        if (!savePng(offscreen_->renderer(), path, &error)) {
            return false;
        }
        return true;
    }

  private:
    float frameSeconds_;
    std::vector<float> sequence_;
    std::size_t next_ = 0;
    bool fullscreen_ = false;
    std::vector<WindowEvent> pending_;
    BackgroundTracker background_;
    std::unique_ptr<SurfaceTarget> offscreen_;
    std::unique_ptr<Painter> offscreenPainter_;
};

}  // namespace

std::unique_ptr<Window> makeHeadlessWindow(const WindowConfig& config) {
    return std::make_unique<HeadlessWindow>(config);
}

}  // namespace rf
