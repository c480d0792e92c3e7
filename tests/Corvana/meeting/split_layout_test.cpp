// The split-layout engine: descriptions, blocks and their pixel rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "Common/SplitUtil/CVSplitAreaModel.h"

namespace {

// Checks how a layout text becomes blocks and how those become pixel rectangles. The order of
// calls matters: the split data creates the blocks, the border sets the gap, and setting the area
// computes positions, without which no rectangle is returned. A table covers valid texts through a
// helper that collects all rectangles, and separate tests cover rounding, rejected texts, missing
// positions and oversized borders. This helper builds a rectangle from its edges in the order
// left, top, right, bottom.
RECT Rect(int l, int t, int r, int b) {
    RECT rc;
    rc.left = l;
    rc.top = t;
    rc.right = r;
    rc.bottom = b;
    return rc;
}

// Collects the rectangles in the order the model reports them and checks that the indexes run 0,
// 1, 2 without gaps. The result is empty as long as no positions are computed.
std::vector<RECT> AllRects(const CVSplitAreaModel& m) {
    std::vector<RECT> out;
    m.GetAllBlockRect([&out](int i, const RECT& rc) {
        EXPECT_EQ(i, static_cast<int>(out.size()));
        out.push_back(rc);
    });
    return out;
}

// In the description the grid size comes first, then the default block after the bar, then
// optional blocks as atom:size. Sizes are width by height in atoms, so 2x1 in a 2x2 grid is a
// full-width strip. Atoms count from 0, left to right and then down.
struct LayoutCase {
    const wchar_t* description;
    unsigned border;
    RECT area;
    std::vector<RECT> blocks;
};

class SplitLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SplitLayoutTable, BlocksLandOnTheirCells) {
    const LayoutCase& c = GetParam();
    CVSplitAreaModel m;
    // The count passed here is 1 in every case, while the number of blocks follows from the
    // description: "2x2|1x1" still gives four.
    m.SetSplitAreaData(1, c.description);
    m.SetBorder(c.border);
    m.SetAreaRect(c.area);
    // Stops on a wrong count, since the loop below indexes both lists by the same number.
    ASSERT_EQ(m.GetSplitAreaCount(), c.blocks.size());
    const std::vector<RECT> got = AllRects(m);
    ASSERT_EQ(got.size(), c.blocks.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].left, c.blocks[i].left);
        EXPECT_EQ(got[i].top, c.blocks[i].top);
        EXPECT_EQ(got[i].right, c.blocks[i].right);
        EXPECT_EQ(got[i].bottom, c.blocks[i].bottom);
    }
}

// Custom blocks are placed first, and default blocks fill the remaining atoms. In the 6x6 case the
// 4x4 block takes 16 of 36 atoms, and five 2x2 blocks cover the other 20.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, SplitLayoutTable,
    ::testing::Values(
        LayoutCase{L"2x2|1x1",
                   0,
                   Rect(0, 0, 200, 100),
                   {Rect(0, 0, 100, 50), Rect(100, 0, 200, 50), Rect(0, 50, 100, 100), Rect(100, 50, 200, 100)}},
        // One 2x2 block at atom 0, then 1x1 fillers at atoms 2, 5, 6, 7, 8.
        LayoutCase{L"3x3|1x1;0:2x2",
                   0,
                   Rect(0, 0, 300, 300),
                   {Rect(0, 0, 200, 200), Rect(200, 0, 300, 100), Rect(200, 100, 300, 200), Rect(0, 200, 100, 300),
                    Rect(100, 200, 200, 300), Rect(200, 200, 300, 300)}},
        // Cell (100 - 10) / 4 = 22.5: columns (0,22) (24,46) (48,70) (72,100).
        LayoutCase{L"4x4|4x1",
                   2,
                   Rect(0, 0, 100, 100),
                   {Rect(0, 0, 100, 22), Rect(0, 24, 100, 46), Rect(0, 48, 100, 70), Rect(0, 72, 100, 100)}},
        LayoutCase{L"6x6|2x2;0:4x4",
                   0,
                   Rect(0, 0, 600, 600),
                   {Rect(0, 0, 400, 400), Rect(400, 0, 600, 200), Rect(400, 200, 600, 400), Rect(0, 400, 200, 600),
                    Rect(200, 400, 400, 600), Rect(400, 400, 600, 600)}},
        // A custom block beyond the grid is skipped; the rest still applies.
        LayoutCase{L"2x2|2x1;9:1x1", 0, Rect(0, 0, 200, 100), {Rect(0, 0, 200, 50), Rect(0, 50, 200, 100)}},
        // A custom block hanging over the right edge is skipped too.
        LayoutCase{L"2x2|1x1;1:2x1",
                   0,
                   Rect(0, 0, 20, 20),
                   {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), Rect(0, 10, 10, 20), Rect(10, 10, 20, 20)}}));

TEST(SplitLayout, BorderedColumnsFollowTheCellWidth) {
    CVSplitAreaModel m;
    m.SetSplitAreaData(16, L"4x4|1x1");
    m.SetBorder(2);
    m.SetAreaRect(Rect(0, 0, 100, 100));
    // The cell width of 22.5 is cut to 22 before stepping, so each column starts 22 + 2 = 24 after
    // the last. Stepping by 24.5 would put the third at 49. The last column runs on to the area's
    // edge at 100 and takes up the remainder.
    const int lefts[] = {0, 24, 48, 72}, rights[] = {22, 46, 70, 100};
    for (unsigned c = 0; c < 4; ++c) {
        RECT rc;
        ASSERT_TRUE(m.GetBlockItemRect(c, &rc));
        EXPECT_EQ(rc.left, lefts[c]);
        EXPECT_EQ(rc.right, rights[c]);
    }
    EXPECT_EQ(m.GetSplitCount(), 16u);
}

TEST(SplitLayout, MalformedDescriptionsKeepThePreviousLayout) {
    CVSplitAreaModel m;
    m.SetSplitAreaData(4, L"2x2|1x1");
    m.SetAreaRect(Rect(0, 0, 200, 100));
    // Each text breaks the format itself: a missing part, a zero size, a default block wider than
    // the grid, or too many bars. That rejects the whole text, unlike a well-formed custom block
    // that does not fit, which is merely skipped.
    for (const wchar_t* bad :
         {L"2x2", L"0x2|1x1", L"2x2|3x1", L"2x2|1x1;a;b", L"", L"2x2|0x1", L"2|1x1", L"2x2|1x1|1x1"}) {
        // The count 9 must not be stored either. The rectangles also survive without a new
        // SetAreaRect() call.
        m.SetSplitAreaData(9, bad);
        EXPECT_EQ(m.GetSplitCount(), 4u);
        EXPECT_EQ(m.GetSplitAreaCount(), 4u);
        RECT rc;
        EXPECT_TRUE(m.GetBlockItemRect(3, &rc));
        EXPECT_EQ(rc.left, 100);
        EXPECT_EQ(rc.bottom, 100);
    }
}

TEST(SplitLayout, NoRectanglesBeforePositionsOrBeyondTheBlocks) {
    CVSplitAreaModel m;
    RECT rc;
    EXPECT_FALSE(m.GetBlockItemRect(0, &rc));
    // A count of 0 creates no blocks, even though the description is valid.
    m.SetSplitAreaData(0, L"2x2|1x1");
    EXPECT_EQ(m.GetSplitAreaCount(), 0u);
    m.SetSplitAreaData(4, L"2x2|1x1");
    EXPECT_EQ(m.GetSplitAreaCount(), 4u);
    // Blocks exist, positions do not yet.
    EXPECT_FALSE(m.GetBlockItemRect(0, &rc));
    EXPECT_TRUE(AllRects(m).empty());
    // A border before any area computes nothing.
    m.SetBorder(1);
    EXPECT_FALSE(m.GetBlockItemRect(0, &rc));
    m.SetAreaRect(Rect(0, 0, 21, 21));
    EXPECT_TRUE(m.GetBlockItemRect(3, &rc));
    EXPECT_FALSE(m.GetBlockItemRect(4, &rc));
    // A null target is refused with false, even for a block that has a position.
    EXPECT_FALSE(m.GetBlockItemRect(0, nullptr));
    // A new layout needs new positions.
    m.SetSplitAreaData(1, L"1x1|1x1");
    EXPECT_FALSE(m.GetBlockItemRect(0, &rc));
    m.SetAreaRect(Rect(0, 0, 21, 21));
    ASSERT_TRUE(m.GetBlockItemRect(0, &rc));
    // The last column reaches the area's edge, and the border of 1 is not taken off there.
    EXPECT_EQ(rc.right, 21);
    // An empty callback is accepted and simply does nothing.
    m.GetAllBlockRect(nullptr);
}

TEST(SplitLayout, BordersWiderThanTheAreaGiveEmptyCells) {
    CVSplitAreaModel m;
    m.SetSplitAreaData(4, L"2x2|1x1");
    m.SetBorder(50);
    // Three borders of 50 exceed the 40 pixels, so the cell width would be (40 - 150) / 2 = -55.
    // It is reported as zero, so right never falls below left.
    m.SetAreaRect(Rect(0, 0, 40, 40));
    RECT rc;
    ASSERT_TRUE(m.GetBlockItemRect(0, &rc));
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.right, 0);
}

}  // namespace
