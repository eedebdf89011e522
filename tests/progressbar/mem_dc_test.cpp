#include "progressbar/mem_dc.h"

#include <gtest/gtest.h>

#include <QImage>

TEST(MemDC, NoSurfaceForAnEmptySize) {
    pcMemDC dc;
    EXPECT_EQ(dc.hDC(0, 10), nullptr);
    EXPECT_EQ(dc.hDC(10, -1), nullptr);
    EXPECT_EQ(dc.Width(), 0);
    EXPECT_EQ(dc.Height(), 0);
}

TEST(MemDC, GrowsOnlyWhenAskedForMore) {
    pcMemDC dc;
    QImage* first = dc.hDC(100, 20);
    ASSERT_NE(first, nullptr);
    first->fill(Qt::red);
    EXPECT_EQ(dc.hDC(80, 20), first);
    EXPECT_EQ(first->pixelColor(99, 19), QColor(Qt::red));  // the same surface, untouched

    // Wider but lower: replaced by exactly the size asked for.
    QImage* second = dc.hDC(120, 10);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->size(), QSize(120, 10));
    EXPECT_EQ(dc.Width(), 120);
    EXPECT_EQ(dc.Height(), 10);
}

TEST(MemDC, SizeWritesCreateASurfaceOnceBothAreSet) {
    pcMemDC dc;
    dc.SetWidth(16);
    EXPECT_EQ(dc.Surface(), nullptr);
    EXPECT_EQ(dc.Width(), 16);
    dc.SetHeight(8);
    ASSERT_NE(dc.Surface(), nullptr);
    EXPECT_EQ(dc.Surface()->size(), QSize(16, 8));
    // An existing surface is not resized this way.
    dc.SetWidth(32);
    EXPECT_EQ(dc.Width(), 32);
    EXPECT_EQ(dc.Surface()->size(), QSize(16, 8));
}

TEST(MemDC, DrawWithZeroSizeCopiesTheRecordedSize) {
    pcMemDC dc;
    dc.hDC(10, 6)->fill(Qt::red);
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    dc.Draw(&target, 0, 0, 0, 0, 5, 7);
    EXPECT_EQ(target.pixelColor(5, 7), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(14, 12), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(15, 12), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(14, 13), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(4, 7), QColor(Qt::white));

    // A part of the surface from an offset.
    target.fill(Qt::white);
    dc.Draw(&target, 8, 4, 5, 5, 0, 0);
    EXPECT_EQ(target.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(2, 1), QColor(Qt::white));  // only 2 columns left from x = 8
}

TEST(MemDC, CopyOfAPicture) {
    QImage picture(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) picture.setPixelColor(x, y, QColor(x * 16, y * 16, 77));
    pcMemDC dc;
    dc.CreateFromPicture(picture);
    EXPECT_EQ(dc.Width(), 16);
    EXPECT_EQ(dc.Height(), 16);
    ASSERT_NE(dc.Surface(), nullptr);
    EXPECT_EQ(dc.Surface()->convertToFormat(QImage::Format_RGB32), picture);

    pcMemDC none;
    none.CreateFromPicture(QImage());
    EXPECT_EQ(none.Surface(), nullptr);
    EXPECT_EQ(none.Width(), 0);
}
