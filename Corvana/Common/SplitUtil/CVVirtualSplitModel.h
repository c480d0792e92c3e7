#pragma once
// The grid of a split layout in cells (atoms) and the blocks placed on it,
// built from a layout description. Plain data; any thread, not shared.
//
// Description (wide text): "XxY|HxV" or "XxY|HxV;o:hxv,o:hxv...": an X x Y
// grid, filler blocks of H x V cells, and custom blocks of h x v cells whose
// top-left cell is atom o (atoms counted row by row from 0).
#include <string>
#include <vector>

#include "wbaselib/wintypes.h"

struct CVVirtualAtomModel {
    bool is_used = false;
    VeRazizud::RV_UINT32 atom_id = 0;
};

struct CVVirtualBlockModel {
    VeRazizud::RV_UINT32 item_index = 0;    // position in the final list
    VeRazizud::RV_UINT32 origin_index = 0;  // atom of the top-left cell
    VeRazizud::RV_UINT32 hor_count = 0;     // columns covered
    VeRazizud::RV_UINT32 ver_count = 0;     // rows covered
};

struct CVVirtualAreaModel {
    VeRazizud::RV_UINT32 x_count = 0;
    VeRazizud::RV_UINT32 y_count = 0;
    VeRazizud::RV_UINT32 atom_count = 0;  // x_count * y_count
    std::vector<CVVirtualAtomModel> atoms;
};

class CVVirtualSplitModel {
public:
    CVVirtualSplitModel() { block_models.reserve(64); }

    // False for a malformed description; the model is then not usable.
    bool BuildVirtualSplitAreaModelByString(const std::wstring& description);

    CVVirtualAreaModel virtual_area;
    VeRazizud::RV_UINT32 min_hor_count = 0;
    VeRazizud::RV_UINT32 min_ver_count = 0;
    std::vector<CVVirtualBlockModel> block_models;  // sorted by origin
    std::vector<CVVirtualBlockModel> customize_block_models;

private:
    bool ParseAreaModelByString(const std::wstring& text);
    bool ParseMinItemModelByString(const std::wstring& text);
    void ParseCustomBlockByString(const std::wstring& text);
    bool ParseCustomBlockItemByString(const std::wstring& text, CVVirtualBlockModel* block);
    void BuilItems();
    bool Fits(VeRazizud::RV_UINT32 origin, VeRazizud::RV_UINT32 h, VeRazizud::RV_UINT32 v) const;
    bool CellsFree(VeRazizud::RV_UINT32 origin, VeRazizud::RV_UINT32 h, VeRazizud::RV_UINT32 v) const;
    void MarkCells(VeRazizud::RV_UINT32 origin, VeRazizud::RV_UINT32 h, VeRazizud::RV_UINT32 v);
    void InsertBlock(const CVVirtualBlockModel& block);
};
