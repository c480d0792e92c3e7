/*
 * Parses a layout description into a grid, places the custom blocks first and then fills the free
 * cells with equal filler blocks. The grid size is parsed before the rest because filler and
 * custom sizes are checked against it. The used flags of the atoms carry what is taken from one
 * placement to the next. For "4x4|1x1;0:3x3" the result is one 3 x 3 block at 0 and fillers at 3,
 * 7, 11, 12, 13, 14 and 15.
 */
#include "Common/SplitUtil/CVVirtualSplitModel.h"

#include <cwchar>
#include <limits>

#include "CommonUtil/StringUtil.h"

using VeRazizud::RV_UINT32;

namespace {

// Leading decimal digits as a number; 0 without digits, clamped to 32 bits.
RV_UINT32 ToNumber(const std::wstring& text) {
    const unsigned long long v = std::wcstoull(text.c_str(), nullptr, 10);
    return v > std::numeric_limits<RV_UINT32>::max() ? std::numeric_limits<RV_UINT32>::max()
                                                     : static_cast<RV_UINT32>(v);
}

// Splits "AxB" into two numbers; false unless exactly two pieces.
bool ParsePair(const std::wstring& text, RV_UINT32* a, RV_UINT32* b) {
    std::vector<std::wstring> parts;
    if (commonutil::SplitString(text, std::wstring(L"x"), &parts) != 2) return false;
    *a = ToNumber(parts[0]);
    *b = ToNumber(parts[1]);
    return true;
}

}  // namespace

// Expects a fresh model, since both block lists are appended to and not cleared here. The part
// after ';' is optional, and a bad custom entry does not fail the build.
bool CVVirtualSplitModel::BuildVirtualSplitAreaModelByString(const std::wstring& description) {
    std::vector<std::wstring> parts;
    if (commonutil::SplitString(description, std::wstring(L"|"), &parts) != 2) return false;
    if (!ParseAreaModelByString(parts[0])) return false;
    std::vector<std::wstring> items;
    const unsigned n = commonutil::SplitString(parts[1], std::wstring(L";"), &items);
    if (n != 1 && n != 2) return false;
    if (!ParseMinItemModelByString(items[0])) return false;
    if (n == 2) ParseCustomBlockByString(items[1]);
    BuilItems();
    return true;
}

bool CVVirtualSplitModel::ParseAreaModelByString(const std::wstring& text) {
    RV_UINT32 x = 0, y = 0;
    if (!ParsePair(text, &x, &y) || x == 0 || y == 0) return false;
    // The atom count must not wrap.
    if (static_cast<unsigned long long>(x) * y > std::numeric_limits<RV_UINT32>::max()) return false;
    virtual_area.x_count = x;
    virtual_area.y_count = y;
    virtual_area.atom_count = x * y;
    virtual_area.atoms.assign(virtual_area.atom_count, CVVirtualAtomModel());
    for (RV_UINT32 i = 0; i < virtual_area.atom_count; ++i) virtual_area.atoms[i].atom_id = i;
    return true;
}

bool CVVirtualSplitModel::ParseMinItemModelByString(const std::wstring& text) {
    RV_UINT32 h = 0, v = 0;
    if (!ParsePair(text, &h, &v)) return false;
    min_hor_count = h;
    min_ver_count = v;
    // A size of 0 must fail here: such a filler marks no cells, so BuilItems would place one at
    // every atom. The fields above are already stored by then, even when the result is false.
    return h != 0 && v != 0 && h <= virtual_area.x_count && v <= virtual_area.y_count;
}

void CVVirtualSplitModel::ParseCustomBlockByString(const std::wstring& text) {
    std::vector<std::wstring> entries;
    commonutil::SplitString(text, std::wstring(L","), &entries);
    for (const std::wstring& entry : entries) {
        CVVirtualBlockModel block;
        // Entries that are malformed or reach outside the grid are dropped one by one; the others
        // still count.
        if (ParseCustomBlockItemByString(entry, &block)) customize_block_models.push_back(block);
    }
}

bool CVVirtualSplitModel::ParseCustomBlockItemByString(const std::wstring& text, CVVirtualBlockModel* block) {
    std::vector<std::wstring> parts;
    if (commonutil::SplitString(text, std::wstring(L":"), &parts) != 2) return false;
    const RV_UINT32 origin = ToNumber(parts[0]);
    if (origin >= virtual_area.atom_count) return false;
    RV_UINT32 h = 0, v = 0;
    if (!ParsePair(parts[1], &h, &v)) return false;
    if (!Fits(origin, h, v)) return false;
    block->item_index = 0;
    block->origin_index = origin;
    block->hor_count = h;
    block->ver_count = v;
    return true;
}

bool CVVirtualSplitModel::Fits(RV_UINT32 origin, RV_UINT32 h, RV_UINT32 v) const {
    // The sums are 64-bit because a size can be clamped to 4294967295: in 32 bits, column 1 plus
    // that would wrap to 0 and pass.
    const unsigned long long col = origin % virtual_area.x_count;
    const unsigned long long row = origin / virtual_area.x_count;
    return col + h <= virtual_area.x_count && row + v <= virtual_area.y_count;
}

// The loops stop at the grid edge, so a block sticking out can look free here; BuilItems therefore
// asks Fits first.
bool CVVirtualSplitModel::CellsFree(RV_UINT32 origin, RV_UINT32 h, RV_UINT32 v) const {
    const RV_UINT32 col = origin % virtual_area.x_count;
    const RV_UINT32 row = origin / virtual_area.x_count;
    for (RV_UINT32 r = row; r < row + v && r < virtual_area.y_count; ++r) {
        for (RV_UINT32 c = col; c < col + h && c < virtual_area.x_count; ++c) {
            if (virtual_area.atoms[r * virtual_area.x_count + c].is_used) return false;
        }
    }
    return true;
}

void CVVirtualSplitModel::MarkCells(RV_UINT32 origin, RV_UINT32 h, RV_UINT32 v) {
    const RV_UINT32 col = origin % virtual_area.x_count;
    const RV_UINT32 row = origin / virtual_area.x_count;
    for (RV_UINT32 r = row; r < row + v && r < virtual_area.y_count; ++r) {
        for (RV_UINT32 c = col; c < col + h && c < virtual_area.x_count; ++c) {
            virtual_area.atoms[r * virtual_area.x_count + c].is_used = true;
        }
    }
}

// Equal origins keep their insertion order, as the search steps past them.
void CVVirtualSplitModel::InsertBlock(const CVVirtualBlockModel& block) {
    auto it = block_models.begin();
    while (it != block_models.end() && it->origin_index <= block.origin_index) ++it;
    block_models.insert(it, block);
}

void CVVirtualSplitModel::BuilItems() {
    for (const CVVirtualBlockModel& block : customize_block_models) {
        InsertBlock(block);
        MarkCells(block.origin_index, block.hor_count, block.ver_count);
    }
    // Each search resumes after the last origin. Earlier atoms were rejected or taken, and cells
    // only ever become used, so none of them can turn free again. Fillers of 2x2 on an empty 4x4
    // grid land at 0, 2, 8 and 10.
    RV_UINT32 from = 0;
    for (;;) {
        RV_UINT32 a = from;
        while (a < virtual_area.atom_count &&
               !(Fits(a, min_hor_count, min_ver_count) && CellsFree(a, min_hor_count, min_ver_count))) {
            ++a;
        }
        if (a >= virtual_area.atom_count) break;
        MarkCells(a, min_hor_count, min_ver_count);
        CVVirtualBlockModel block;
        block.origin_index = a;
        block.hor_count = min_hor_count;
        block.ver_count = min_ver_count;
        InsertBlock(block);
        from = a + 1;
    }
    // Numbered last, since inserting in the middle of the list shifts positions.
    for (size_t i = 0; i < block_models.size(); ++i) block_models[i].item_index = static_cast<RV_UINT32>(i);
}
