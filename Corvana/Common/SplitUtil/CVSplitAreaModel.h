#pragma once
// Splits a rectangle into the blocks of a layout description (see
// CVVirtualSplitModel.h) and answers each block's pixel rectangle.
// Not used by the meeting window, whose layouts are computed in QML.
// One thread at a time; no locks.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Common/SplitUtil/CVVirtualSplitModel.h"
#include "wbaselib/wintypes.h"

class CVSplitAreaModel {
public:
    // Pixel span (first, second) of each column or row.
    typedef std::vector<std::pair<int, int>> APVector;

    // Nothing for splitCount 0; a description that does not build leaves the
    // previous layout.
    void SetSplitAreaData(VeRazizud::RV_UINT32 splitCount, const std::wstring& description);
    // Gap between cells in pixels.
    void SetBorder(VeRazizud::RV_UINT32 border);
    void SetAreaRect(const RECT& rc);

    VeRazizud::RV_UINT32 GetSplitCount() const { return m_split_count; }
    VeRazizud::RV_UINT32 GetSplitAreaCount() const {
        return static_cast<VeRazizud::RV_UINT32>(m_split_model.block_models.size());
    }
    // False for an index beyond the blocks or before positions exist for the layout.
    bool GetBlockItemRect(VeRazizud::RV_UINT32 itemIndex, RECT* rc) const;
    // f(index, rectangle) for every block in list order.
    void GetAllBlockRect(const std::function<void(int, const RECT&)>& f) const;

private:
    void UpdatePosition();
    static bool IsEmpty(const RECT& rc) { return rc.left == rc.right || rc.top == rc.bottom; }

    bool m_update_atom = true;
    VeRazizud::RV_UINT32 m_border = 0;
    RECT m_area_rect;
    double m_min_atom_width = 0;
    double m_min_atom_height = 0;
    APVector m_hor_position;
    APVector m_ver_position;
    VeRazizud::RV_UINT32 m_split_count = 0;
    CVVirtualSplitModel m_split_model;
};
