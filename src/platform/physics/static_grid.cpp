/*
 * Builds and searches a uniform grid stored in flat arrays. build() picks a cell size from the
 * collected items, sets oversized ones aside and fills one shared entry list with a start offset
 * per cell. query() only reads those arrays, so items added later stay invisible until the next
 * build().
 */
#include "platform/physics/static_grid.h"

#include <algorithm>
#include <cstddef>

#include "platform/physics/physics_geometry.h"

namespace rf::physics_internal {

void StaticGrid::build() {
    m_wide.clear();
    m_columns = m_rows = 0;
    if (m_items.empty()) return;
    m_sizes.clear();
    for (const Item& it : m_items) m_sizes.push_back(std::max(width(it.box), height(it.box)));
    // The median keeps a few huge bodies from inflating the cells: sizes 1, 2, 3, 40 give 3.
    const auto middle = m_sizes.begin() + static_cast<std::ptrdiff_t>(m_sizes.size() / 2);
    std::nth_element(m_sizes.begin(), middle, m_sizes.end());
    m_cell = std::max(*middle, kMinCell);

    b2AABB bounds;
    bool any = false;
    m_inGrid.clear();
    for (std::uint32_t i = 0; i < m_items.size(); ++i) {
        const b2AABB& box = m_items[i].box;
        // Upper estimate of the cells covered. With cell 0.5, a 100 by 2 box gives 201 * 5 = 1005
        // and stays in the grid, while 100 by 3 gives 1407 and goes to the wide list. The negated
        // test sends NaN there too.
        const float cells = (width(box) / m_cell + 1.0f) * (height(box) / m_cell + 1.0f);
        if (!(cells <= kWideCells)) {
            m_wide.push_back(i);
            continue;
        }
        m_inGrid.push_back(i);
        if (!any) bounds = box;
        bounds.Combine(box);
        any = true;
    }
    if (!any) return;
    m_origin = fromB2(bounds.lowerBound);
    // Caps the grid at 256 cells a side: a world 510 wide needs cells of at least 2.
    m_cell = std::max({m_cell, width(bounds) / (kMaxSide - 1.0f), height(bounds) / (kMaxSide - 1.0f)});
    m_inverse = 1.0f / m_cell;
    m_columns = static_cast<int>(width(bounds) * m_inverse) + 1;
    m_rows = static_cast<int>(height(bounds) * m_inverse) + 1;

    m_start.assign(static_cast<std::size_t>(m_columns * m_rows) + 1, 0);
    for (std::uint32_t i : m_inGrid) {
        Item& it = m_items[i];
        const Range r = cellsOf(it.box);
        it.column = r.c0;
        it.row = r.r0;
        // Counted one place ahead so that the running sum yields starts: counts 2, 0, 3 become 0,
        // 2, 2, 5.
        forCells(r, [&](std::size_t c) { ++m_start[c + 1]; });
    }
    for (std::size_t c = 1; c < m_start.size(); ++c) m_start[c] += m_start[c - 1];
    m_entries.resize(m_start.back());
    // A separate write cursor per cell, so that the starts stay intact for queries.
    m_fill.assign(m_start.begin(), m_start.end() - 1);
    for (std::uint32_t i : m_inGrid)
        forCells(cellsOf(m_items[i].box), [&](std::size_t c) { m_entries[m_fill[c]++] = i; });
}

void StaticGrid::query(const b2AABB& box, std::vector<std::uint32_t>& out) const {
    out.clear();
    for (std::uint32_t i : m_wide)
        if (b2TestOverlap(box, m_items[i].box)) out.push_back(m_items[i].slot);
    if (m_columns > 0) {
        const Range q = cellsOf(box);
        if (q.empty()) return;
        for (int row = q.r0; row <= q.r1; ++row)
            for (int col = q.c0; col <= q.c1; ++col) {
                const auto c = static_cast<std::size_t>(row * m_columns + col);
                // For a body starting in column 2 and a query starting in column 3, the first
                // shared column is 3, so later columns skip it.
                for (std::uint32_t e = m_start[c]; e < m_start[c + 1]; ++e) {
                    const Item& it = m_items[m_entries[e]];
                    // A body in several of these cells is taken in the first one only.
                    if (std::max(it.column, q.c0) != col || std::max(it.row, q.r0) != row) continue;
                    if (b2TestOverlap(box, it.box)) out.push_back(it.slot);
                }
            }
    }
}

}  // namespace rf::physics_internal
