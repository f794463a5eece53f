/*
 * Shows a pulsing band and edge line over the lowest rows while a brick is in them. After each
 * frame the board is scanned from the bottom up, and the row found, kept in dangerRow_, decides
 * whether the sprites are active and how fast and strongly they pulse. Position and size are
 * worked out again from the grid on each frame that shows them.
 */
#include "presentation/danger_band.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "round/gm.h"

namespace rowfall {

namespace {

constexpr float kTwoPi = 6.2831853f;

int lowestRowWithABrick(const GM& gm) {
    // Only the danger rows are looked at: a brick higher up leaves the band off all the same.
    const auto& board = gm.board();
    const int rows = std::min(DangerBand::kRows, board.rowCount());
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < board.columnCount(); ++j)
            if (const auto* o = board.at(i, j); o && GM::isBrick(*o)) return i;
    return -1;
}

}  // namespace

void DangerBand::onAfterFrame() {
    const GM* gm = GM::getInstance();
    // -1 stands for no danger, and also covers a missing manager or an empty matrix, so gm is
    // never null past the early return below.
    dangerRow_ = gm && !gm->matrix().empty() ? lowestRowWithABrick(*gm) : -1;
    rf::SpriteRenderer* b = band.get();
    rf::SpriteRenderer* e = edge.get();
    const bool on = dangerRow_ >= 0;
    if (b && b->object().activeSelf() != on) b->object().setActive(on);
    if (e && e->object().activeSelf() != on) e->object().setActive(on);
    if (!on) return;

    // Over the danger rows, the board's full width.
    const rf::Vec3 low = gm->cellPosition(0, 0);
    const rf::Vec3 high = gm->cellPosition(kRows - 1, gm->columnCount() - 1);
    // Cell positions are centres, one unit apart: columns from x = -3 to 3 span 6, plus half a
    // cell on either side makes 7.
    const float width = high.x - low.x + 1.0f;
    const float bottom = low.y - 0.5f;
    const float top = high.y + 0.5f;
    object().setPosition({(low.x + high.x) * 0.5f, 0.0f, 0.0f});
    // Real time: the band keeps breathing under a paused or lost game.
    const bool alarm = dangerRow_ == 0;
    const float period = alarm ? 0.8f : 1.4f;
    // The remainder is taken in double before narrowing, so the pulse stays smooth however large
    // the clock grows.
    const auto t = static_cast<float>(std::fmod(engine().time().unscaledNow(), static_cast<double>(period)));
    // Runs between 0 and 1, which swings the band's alpha from 0.7 to 1.3 times its base and the
    // edge's from 0.55 to 0.95.
    const float wave = 0.5f + 0.5f * std::sin(kTwoPi * t / period);
    const float base = alarm ? kAlarmAlpha : kWarnAlpha;
    if (b) {
        b->object().setPosition({(low.x + high.x) * 0.5f, (bottom + top) * 0.5f, 0.0f});
        b->size = {width, top - bottom};
        b->color.a = base * (0.7f + 0.6f * wave);
    }
    if (e) {
        e->object().setPosition({(low.x + high.x) * 0.5f, top, 0.0f});
        e->size = {width, 0.07f};
        e->color.a = 0.55f + 0.4f * wave;
    }
}

void DangerBand::report(rf::StateReport& r) const { r.object["dangerRow"] = dangerRow_; }

}  // namespace rowfall
