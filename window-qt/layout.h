#pragma once
// The window is laid out in twips (1/1440 inch): 15 twips a pixel at 96 dpi, more pixels on a
// screen with a higher logical DPI.
#include <QRect>

inline constexpr double kTwipsPerInch = 1440.0;

int TwipsToPixels(int twips, double logicalDpi);
// left, top, width, height in twips.
QRect TwipsRect(int left, int top, int width, int height, double logicalDpi);
