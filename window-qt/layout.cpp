#include "window-qt/layout.h"

#include <cmath>

int TwipsToPixels(int twips, double logicalDpi) {
    return static_cast<int>(std::lround(twips * logicalDpi / kTwipsPerInch));
}

QRect TwipsRect(int left, int top, int width, int height, double logicalDpi) {
    // Edges are rounded, not sizes, so that controls that touch in twips touch on screen.
    int x = TwipsToPixels(left, logicalDpi);
    int y = TwipsToPixels(top, logicalDpi);
    return QRect(x, y, TwipsToPixels(left + width, logicalDpi) - x,
                 TwipsToPixels(top + height, logicalDpi) - y);
}
