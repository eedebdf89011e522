#pragma once
// Twips (1/1440 inch) to pixels: 15 twips a pixel at 96 dpi, more pixels on a screen with a
// higher logical DPI.
#include "window/control_table.h"

namespace window {

inline constexpr double kTwipsPerInch = 1440.0;

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

int TwipsToPixels(int twips, double dpi);
// Edges are rounded, not sizes, so that controls that touch in twips touch on screen.
PixelRect TwipsToPixels(const Twips& twips, double dpi);

}  // namespace window
