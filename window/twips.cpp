/*
 * Converts twip lengths and rectangles to whole pixels at a given DPI.
 */
#include "window/twips.h"

#include <cmath>

namespace window {

int TwipsToPixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

PixelRect TwipsToPixels(const Twips& t, double dpi) {
    const int x = TwipsToPixels(t.left, dpi), y = TwipsToPixels(t.top, dpi);
    // At 96 dpi, left 20 and width 20 give edges 1 and 3, so width 2, not 1.
    return {x, y, TwipsToPixels(t.left + t.width, dpi) - x,
            TwipsToPixels(t.top + t.height, dpi) - y};
}

}  // namespace window
