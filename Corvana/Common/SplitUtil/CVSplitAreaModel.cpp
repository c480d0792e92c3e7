/*
 * Turns a parsed grid of cells into pixel spans per column and row, and reads each block's
 * rectangle off those spans. A new layout only marks the spans stale; SetAreaRect, or SetBorder
 * with a non-empty area, computes them again. Until then block queries fail, so a caller sets the
 * layout, then the area, and then asks for rectangles.
 */
#include "Common/SplitUtil/CVSplitAreaModel.h"

#include <cmath>

using VeRazizud::RV_UINT32;

void CVSplitAreaModel::SetSplitAreaData(RV_UINT32 splitCount, const std::wstring& description) {
    if (splitCount == 0) return;
    // Built in a local model and moved in only on success. A fresh model also matters because
    // building appends to the block lists.
    CVVirtualSplitModel model;
    if (!model.BuildVirtualSplitAreaModelByString(description)) return;
    m_split_model = std::move(model);
    m_split_count = splitCount;
    m_update_atom = true;
}

void CVSplitAreaModel::SetBorder(RV_UINT32 border) {
    m_border = border;
    m_update_atom = true;
    if (!IsEmpty(m_area_rect)) UpdatePosition();
}

void CVSplitAreaModel::SetAreaRect(const RECT& rc) {
    const bool same = rc.left == m_area_rect.left && rc.top == m_area_rect.top && rc.right == m_area_rect.right &&
                      rc.bottom == m_area_rect.bottom;
    // An unchanged rectangle still goes through while the stale flag is set; otherwise a new
    // layout in an area of the same size would not get positions.
    if (!m_update_atom && same) return;
    m_area_rect = rc;
    UpdatePosition();
}

void CVSplitAreaModel::UpdatePosition() {
    const RV_UINT32 x = m_split_model.virtual_area.x_count;
    const RV_UINT32 y = m_split_model.virtual_area.y_count;
    m_hor_position.clear();
    m_ver_position.clear();
    if (x == 0 || y == 0) return;
    double height = std::fabs(static_cast<double>(m_area_rect.bottom) - m_area_rect.top);
    double width = std::fabs(static_cast<double>(m_area_rect.right) - m_area_rect.left);
    if (m_border != 0) {
        height -= static_cast<double>(m_border) * (y + 1);
        width -= static_cast<double>(m_border) * (x + 1);
    }
    // Borders wider than the area leave cells of no size, not negative ones.
    m_min_atom_width = width > 0 ? width / x : 0;
    m_min_atom_height = height > 0 ? height / y : 0;
    if (!m_split_model.block_models.empty()) {
        auto spans = [this](APVector* out, RV_UINT32 count, int start, int end, double cell) {
            out->reserve(count);
            int first = start;
            for (RV_UINT32 i = 0; i < count; ++i) {
                if (i > 0) first = out->back().second + static_cast<int>(m_border);
                out->emplace_back(first, first + static_cast<int>(cell));
            }
            // Truncating each cell loses pixels, which the last span takes up. For 100 pixels, 3
            // columns and no border the cell is 33.3, giving (0,33), (33,66) and (66,100).
            out->back().second = end;
        };
        spans(&m_hor_position, x, m_area_rect.left, m_area_rect.right, m_min_atom_width);
        spans(&m_ver_position, y, m_area_rect.top, m_area_rect.bottom, m_min_atom_height);
    }
    m_update_atom = false;
}

bool CVSplitAreaModel::GetBlockItemRect(RV_UINT32 itemIndex, RECT* rc) const {
    if (!rc || itemIndex >= m_split_model.block_models.size()) return false;
    if (m_update_atom || m_hor_position.empty() || m_ver_position.empty()) return false;
    const CVVirtualBlockModel& block = m_split_model.block_models[itemIndex];
    const RV_UINT32 x = m_split_model.virtual_area.x_count;
    // With 4 columns, origin 6 is column 2 of row 1. A block 2 wide then runs from the start of
    // column 2 to the end of column 3, so the gap inside it is covered.
    const size_t c = block.origin_index % x;
    const size_t r = block.origin_index / x;
    if (c + block.hor_count > m_hor_position.size() || r + block.ver_count > m_ver_position.size()) return false;
    rc->left = m_hor_position[c].first;
    rc->right = m_hor_position[c + block.hor_count - 1].second;
    rc->top = m_ver_position[r].first;
    rc->bottom = m_ver_position[r + block.ver_count - 1].second;
    return true;
}

void CVSplitAreaModel::GetAllBlockRect(const std::function<void(int, const RECT&)>& f) const {
    if (!f) return;
    for (size_t i = 0; i < m_split_model.block_models.size(); ++i) {
        RECT rc;
        if (GetBlockItemRect(static_cast<RV_UINT32>(i), &rc)) f(static_cast<int>(i), rc);
    }
}
