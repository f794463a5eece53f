#pragma once
// The broadphase the balls and casts use for static bodies. Private to src/platform/physics.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace rf::physics_internal {

// Static bodies in a uniform grid of cells about the size of a typical body, each listed in every
// cell its box covers; the few bodies that would cover very many cells (a floor far wider than
// the board) sit in a short list every query checks. A query returns the slots whose boxes
// overlap it, each once, in an order that depends on the cells (not sorted: callers that need an
// order, to break ties the same way whatever order the bodies were made or moved in, use the slots).
class StaticGrid {
  public:
    void clear() {
        m_items.clear();
        m_wide.clear();
        m_columns = m_rows = 0;
    }

    void add(std::uint32_t slot, const b2AABB& box) { m_items.push_back({box, slot, 0, 0}); }

    // Lays out the bodies added since clear().
    void build();

    // Slots of the bodies whose boxes overlap `box`, in no particular order.
    void query(const b2AABB& box, std::vector<std::uint32_t>& out) const;

  private:
    static constexpr float kMinCell = 0.05f;
    static constexpr float kWideCells = 1024.0f;
    static constexpr float kMaxSide = 256.0f;  // cells per side at most; a larger world gets larger cells

    struct Item {
        b2AABB box;
        std::uint32_t slot;
        int column;  // first cell the box covers
        int row;
    };

    struct Range {
        int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
        [[nodiscard]] bool empty() const { return c1 < c0 || r1 < r0; }
    };

    static float width(const b2AABB& b) { return b.upperBound.x - b.lowerBound.x; }
    static float height(const b2AABB& b) { return b.upperBound.y - b.lowerBound.y; }

    // Cells the box covers, clamped to the grid; empty when it misses the grid. Clamped while still
    // floats, so that a far-off box cannot overflow the conversion.
    [[nodiscard]] Range cellsOf(const b2AABB& box) const {
        const float x0 = (box.lowerBound.x - m_origin.x) * m_inverse, x1 = (box.upperBound.x - m_origin.x) * m_inverse;
        const float y0 = (box.lowerBound.y - m_origin.y) * m_inverse, y1 = (box.upperBound.y - m_origin.y) * m_inverse;
        const float columns = static_cast<float>(m_columns), rows = static_cast<float>(m_rows);
        if (!(x1 >= 0.0f && y1 >= 0.0f && x0 < columns && y0 < rows)) return {};
        auto cell = [](float v, float count) { return static_cast<int>(std::clamp(v, 0.0f, count - 1.0f)); };
        return {cell(x0, columns), cell(x1, columns), cell(y0, rows), cell(y1, rows)};
    }

    template <class F>
    void forCells(const Range& r, F&& f) const {
        for (int row = r.r0; row <= r.r1; ++row)
            for (int col = r.c0; col <= r.c1; ++col) f(static_cast<std::size_t>(row * m_columns + col));
    }

    std::vector<Item> m_items;
    std::vector<std::uint32_t> m_wide;    // into m_items
    std::vector<std::uint32_t> m_inGrid;  // into m_items
    std::vector<std::uint32_t> m_start;   // per cell, into m_entries; one more at the end
    std::vector<std::uint32_t> m_entries;
    std::vector<std::uint32_t> m_fill;
    std::vector<float> m_sizes;
    Vec2 m_origin{};
    float m_cell = 1.0f;
    float m_inverse = 1.0f;
    int m_columns = 0;
    int m_rows = 0;
};

}  // namespace rf::physics_internal
