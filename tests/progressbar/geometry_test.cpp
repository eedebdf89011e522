/*
 * Checks the arithmetic behind the progress bar with plain numbers and no drawing surface. LayOut
 * turns a frame, a value and a range into the inner rectangle, the filled bar and the segment
 * gaps; further functions give border lines, caption alignment and picture tiles. Rectangles are
 * half open: right and bottom lie one past the last pixel.
 */
#include "progressbar/geometry.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pbgeo;

namespace {
// Fixes the range at 0 to 100, so value reads as a percentage. The default border and appearance
// take one pixel off each side.
Frame Lay(Rect frame, int32_t value, bool segments = false, int32_t border = 1,
          int32_t appearance = 1, bool onSurface = true) {
    return LayOut({frame, onSurface, border, appearance, segments, value, 0, 100});
}
}  // namespace

// Ties go to the even neighbour, unlike std::round, which would give 51 for 50.5 and -1 for -0.5.
// The bar edges below depend on it.
TEST(Geometry, RoundsTiesToEven) {
    struct {
        double in;
        int32_t out;
    } cases[] = {{50.5, 50}, {149.5, 150}, {0.5, 0}, {1.5, 2},  {-0.5, 0},
                 {-1.5, -2}, {2.4, 2},     {2.6, 3}, {99.0, 99}};
    for (auto c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(Geometry, HorizontalBar) {
    // The inner width is 198, so 50 ends at 198 * 0.5 + 1 = 100. Segments cut that back to whole
    // tens from the left edge: 100 - (99 rem 10) = 91. At 3 the edge is 7, less than one segment,
    // so the bar is empty. Values outside the range stop at the inner edges.
    struct {
        int32_t value;
        bool segments;
        int32_t right;
    } cases[] = {
        {50, false, 100}, {25, false, 50},  // 198 * 0.25 + 1 = 50.5 -> 50
        {50, true, 91},   {150, false, 199}, {-5, false, 1}, {3, true, 1},
    };
    for (auto c : cases) {
        Frame f = Lay({0, 0, 200, 16}, c.value, c.segments);
        EXPECT_EQ(f.inner, (Rect{1, 1, 199, 15}));
        EXPECT_TRUE(f.horizontal);
        EXPECT_EQ(f.bar, (Rect{1, 1, c.right, 15})) << c.value << " " << c.segments;
    }
}

TEST(Geometry, SegmentGapsEveryTenPixels) {
    Frame f = Lay({0, 0, 200, 16}, 50, true);
    // The bar runs from 1 to 91, which is nine steps of 10: eight pixels of colour, then a gap of
    // two. The last gap is 89 to 91.
    ASSERT_EQ(f.gaps.size(), 9u);
    for (size_t i = 0; i < f.gaps.size(); ++i)
        EXPECT_EQ(f.gaps[i], (Rect{int32_t(9 + 10 * i), 1, int32_t(11 + 10 * i), 15}));
    EXPECT_TRUE(Lay({0, 0, 200, 16}, 50, false).gaps.empty());
}

TEST(Geometry, VerticalBarGrowsUpwards) {
    Frame f = Lay({0, 0, 16, 200}, 25);
    EXPECT_FALSE(f.horizontal);
    EXPECT_EQ(f.inner, (Rect{1, 1, 15, 199}));
    EXPECT_EQ(f.bar, (Rect{1, 150, 15, 199}));  // 198 * 0.75 + 1 = 149.5 -> 150

    // With segments the top moves down to a whole segment: 150 - (-49 rem 10) = 159.
    Frame s = Lay({0, 0, 16, 200}, 25, true);
    EXPECT_EQ(s.bar.top, 159);
    ASSERT_FALSE(s.gaps.empty());
    // Gaps start at the bottom edge and go up by 10: 199, 189, 179, 169. The next, 159, would be
    // above 159 + 8 = 167. The first one lies wholly below the bar.
    EXPECT_EQ(s.gaps.front(), (Rect{1, 199, 15, 201}));
    EXPECT_EQ(s.gaps.back().top, 169);  // the last y that is at least top + 8
    // A square frame counts as vertical.
    EXPECT_FALSE(Lay({0, 0, 20, 20}, 50).horizontal);
}

TEST(Geometry, InnerRectangleByBorder) {
    EXPECT_EQ(Lay({0, 0, 200, 16}, 50, false, 0).inner, (Rect{0, 0, 200, 16}));
    EXPECT_EQ(Lay({0, 0, 200, 16}, 50, false, 1, 2).inner, (Rect{2, 2, 198, 14}));
    // Unknown border and appearance values get the one-pixel inset.
    EXPECT_EQ(Lay({0, 0, 200, 16}, 50, false, 7, 9).inner, (Rect{1, 1, 199, 15}));
    EXPECT_EQ(Lay({0, 0, 200, 16}, 50, false, 0).bar, (Rect{0, 0, 100, 16}));
}

TEST(Geometry, FrameMovesToOriginOnlyOnTheSurface) {
    // On the off-screen surface the frame keeps its size but starts at 0,0. Drawn directly it
    // keeps its place, and the bar ends at 198 * 0.5 + 11 = 110.
    EXPECT_EQ(Lay({10, 5, 210, 21}, 50, false, 1, 1, true).outer, (Rect{0, 0, 200, 16}));
    Frame direct = Lay({10, 5, 210, 21}, 50, false, 1, 1, false);
    EXPECT_EQ(direct.outer, (Rect{10, 5, 210, 21}));
    EXPECT_EQ(direct.bar, (Rect{11, 6, 110, 20}));
}

TEST(Geometry, EqualRangeCannotBeDrawn) {
    // Minimum and maximum are both 7, so the value's share of the range would be a division by
    // zero.
    EXPECT_THROW(LayOut({{0, 0, 200, 16}, true, 1, 1, false, 5, 7, 7}), std::domain_error);
}

// Leaving out the end point lets joined lines share a corner without painting it twice: in the
// last case (0, 0) belongs to the second line alone. Going from 3 to 0 covers x = 3, 2, 1, hence
// the rectangle from 1 to 4.
TEST(Geometry, LinesStopShortOfTheirEndPoint) {
    EXPECT_EQ(PolylinePixels({{0, 0}, {3, 0}}), (std::vector<Rect>{{0, 0, 3, 1}}));
    EXPECT_EQ(PolylinePixels({{3, 0}, {0, 0}}), (std::vector<Rect>{{1, 0, 4, 1}}));
    EXPECT_EQ(PolylinePixels({{0, 5}, {0, 0}, {2, 0}}),
              (std::vector<Rect>{{0, 1, 1, 6}, {0, 0, 2, 1}}));
}

TEST(Geometry, BorderTable) {
    Rect b{0, 0, 200, 16}, r{1, 1, 199, 15};
    EXPECT_TRUE(BorderFor(0, 1, b, b).runs.empty());
    EXPECT_TRUE(BorderFor(3, 1, b, r).runs.empty());
    EXPECT_EQ(BorderFor(1, 3, b, r).edge, Edge::None);

    Border flat = BorderFor(2, 0, b, r);
    ASSERT_EQ(flat.runs.size(), 4u);
    for (auto& run : flat.runs) EXPECT_EQ(run.pen, Pen::Black);
    EXPECT_EQ(flat.runs[2].pixels, (Rect{1, 15, 200, 16}));  // (199, 15) -> (0, 15)

    // The lines go round from the bottom left corner: up, right, down and back. Each leaves its
    // end point to the next, so the four corners are covered once.
    Border inset = BorderFor(1, 1, b, r);
    ASSERT_EQ(inset.runs.size(), 4u);
    EXPECT_EQ(inset.runs[0].pen, Pen::Shadow);
    EXPECT_EQ(inset.runs[0].pixels, (Rect{0, 1, 1, 16}));
    EXPECT_EQ(inset.runs[1].pixels, (Rect{0, 0, 200, 1}));
    EXPECT_EQ(inset.runs[2].pen, Pen::Highlight);
    EXPECT_EQ(inset.runs[2].pixels, (Rect{199, 0, 200, 15}));
    EXPECT_EQ(inset.runs[3].pixels, (Rect{1, 15, 200, 16}));

    Border raised = BorderFor(2, 1, b, r);  // drawn on the inner rectangle
    ASSERT_EQ(raised.runs.size(), 4u);
    EXPECT_EQ(raised.runs[0].pixels, (Rect{1, 2, 2, 14}));
    EXPECT_EQ(raised.runs[3].pen, Pen::Shadow);
    EXPECT_EQ(raised.runs[3].pixels, (Rect{1, 14, 199, 15}));  // (198, 14) -> (0, 14)

    EXPECT_EQ(BorderFor(1, 2, b, r).edge, Edge::Sunken);
    EXPECT_EQ(BorderFor(2, 2, b, r).edge, Edge::Raised);
    // The platform edge takes the outer rectangle even when raised, whereas the raised lines above
    // use the inner one.
    EXPECT_EQ(BorderFor(2, 2, b, r).edgeRect, b);
}

TEST(Geometry, CaptionAlignmentFlags) {
    // The results follow bits joined from x and 4 * y: 1 centre, 2 right, 4 vertical centre, 8
    // bottom, with centre winning over right or bottom. So x = 3 is centred, and x = 4 changes the
    // vertical alignment instead.
    struct {
        int32_t x, y;
        HAlign h;
        VAlign v;
    } cases[] = {
        {0, 0, HAlign::Left, VAlign::Top},     {1, 1, HAlign::Center, VAlign::Center},
        {2, 2, HAlign::Right, VAlign::Bottom}, {3, 0, HAlign::Center, VAlign::Top},
        {0, 3, HAlign::Left, VAlign::Center},  {4, 0, HAlign::Left, VAlign::Center},
    };
    for (auto c : cases) {
        Alignment a = CaptionAlignment(c.x, c.y);
        EXPECT_EQ(a.h, c.h) << c.x << "," << c.y;
        EXPECT_EQ(a.v, c.v) << c.x << "," << c.y;
    }
}

TEST(Geometry, TilesCutAtTheFarEnds) {
    // Columns are 5, 5 and 2 wide, rows 3, 3 and 1 high, listed row by row.
    auto blocks = TileBlocks(0, 0, 12, 7, 5, 3, 0, 0);
    ASSERT_EQ(blocks.size(), 9u);
    EXPECT_EQ(blocks[2].dstX, 10);
    EXPECT_EQ(blocks[2].width, 2);
    EXPECT_EQ(blocks[8].dstY, 6);
    EXPECT_EQ(blocks[8].height, 1);

    // The first row and column start inside the source, later ones at 0.
    auto shifted = TileBlocks(1, 0, 6, 3, 5, 3, 2, 4);
    ASSERT_EQ(shifted.size(), 4u);
    EXPECT_EQ(shifted[0].srcX, 3);
    EXPECT_EQ(shifted[0].srcY, 1);
    EXPECT_EQ(shifted[0].width, 2);
    EXPECT_EQ(shifted[0].height, 2);
    EXPECT_EQ(shifted[1].srcX, 0);
    EXPECT_EQ(shifted[1].width, 4);
    EXPECT_EQ(shifted[2].srcX, 3);
    EXPECT_EQ(shifted[2].srcY, 0);
    EXPECT_EQ(shifted[2].dstY, 2);
    // A tile without width could never advance across the area, so the list is empty.
    EXPECT_TRUE(TileBlocks(0, 0, 10, 10, 0, 3, 0, 0).empty());
}
