/*
 * Checks the off-screen surface holder that the progress bar composes its frames and keeps its
 * pictures in. It makes a surface on demand, keeps it while it is large enough, and copies blocks
 * from it to a target. The display and the surfaces write to one log, so the tests can compare
 * creations and copies in order.
 */
#include "progressbar/mem_dc.h"

#include <gtest/gtest.h>

#include "tests/progressbar/recording_surface.h"

using Lines = std::vector<std::string>;

TEST(MemDC, NoSurfaceForAnEmptySizeOrWhenTheDisplayHasNone) {
    recording::Display display;
    pcMemDC dc(display);
    EXPECT_EQ(dc.hDC(0, 10), nullptr);
    EXPECT_EQ(dc.hDC(10, -1), nullptr);
    display.surfacesAvailable = false;
    EXPECT_EQ(dc.hDC(10, 10), nullptr);
    EXPECT_EQ(dc.Width(), 0);
    EXPECT_EQ(dc.Height(), 0);
}

TEST(MemDC, GrowsOnlyWhenAskedForMore) {
    recording::Display display;
    pcMemDC dc(display);
    BarSurface* first = dc.hDC(100, 20);
    ASSERT_NE(first, nullptr);
    // The same pointer and the lack of a log line for 80x20 show that a smaller request reuses the
    // surface.
    EXPECT_EQ(dc.hDC(80, 20), first);
    // Wider but lower: replaced by exactly the size asked for.
    BarSurface* second = dc.hDC(120, 10);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Width(), 120);
    EXPECT_EQ(second->Height(), 10);
    EXPECT_EQ(dc.Width(), 120);
    EXPECT_EQ(dc.Height(), 10);
    EXPECT_EQ(display.log, (Lines{"new mem1 100x20", "new mem2 120x10"}));
}

TEST(MemDC, SizeWritesCreateASurfaceOnceBothAreSet) {
    recording::Display display;
    pcMemDC dc(display);
    // One dimension alone is just recorded; the second one triggers the creation.
    dc.SetWidth(16);
    EXPECT_EQ(dc.Surface(), nullptr);
    EXPECT_EQ(dc.Width(), 16);
    dc.SetHeight(8);
    ASSERT_NE(dc.Surface(), nullptr);
    EXPECT_EQ(dc.Surface()->Width(), 16);
    // An existing surface is not resized this way.
    dc.SetWidth(32);
    EXPECT_EQ(dc.Width(), 32);
    EXPECT_EQ(dc.Surface()->Width(), 16);
}

TEST(MemDC, DrawCopiesABlockAndZeroSizeMeansTheRecordedOne) {
    recording::Display display;
    pcMemDC dc(display);
    recording::Surface target("target", 40, 40, display.log);
    dc.Draw(&target, 0, 0, 0, 0, 5, 7);  // no surface yet: nothing
    dc.hDC(10, 6);
    dc.Draw(&target, 0, 0, 0, 0, 5, 7);
    // The block reaches past the 10x6 surface and is still passed on as asked: no clipping happens
    // here. The zeros at the end are the target position, not a size.
    dc.Draw(&target, 8, 4, 5, 5, 0, 0);
    dc.Draw(nullptr, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(display.log, (Lines{"new mem1 10x6", "target copy mem1 0,0 10x6 to 5,7",
                                  "target copy mem1 8,4 5x5 to 0,0"}));
}

TEST(MemDC, CopyOfAPicture) {
    recording::Display display;
    recording::Surface picture("picture", 16, 12, display.log);
    pcMemDC dc(display);
    dc.CreateFromPicture(&picture);
    EXPECT_EQ(dc.Width(), 16);
    EXPECT_EQ(dc.Height(), 12);
    EXPECT_EQ(display.log, (Lines{"new mem1 16x12", "mem1 copy picture 0,0 16x12 to 0,0"}));

    // Without a picture there is nothing to copy, so neither a surface nor a size comes about.
    pcMemDC none(display);
    none.CreateFromPicture(nullptr);
    EXPECT_EQ(none.Surface(), nullptr);
    EXPECT_EQ(none.Width(), 0);
}
