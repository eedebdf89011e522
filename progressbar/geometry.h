#pragma once
// The arithmetic of one progress-bar frame, free of any toolkit: rectangles, the filled part, the
// segment gaps and the pixels of the line borders. The painter only fills what this computes.
#include <cstdint>
#include <vector>

namespace pbgeo {

// Sides of a rectangle; right and bottom are outside it, as a fill leaves them.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    int32_t x = 0, y = 0;
};

// Rounds to the nearest integer, ties to the even one (149.5 -> 150, 50.5 -> 50).
int32_t RoundHalfEven(double v);

// Inner rectangle: R shrunk by 2 on every side for the soft edge (appearance 2), else by 1;
// unchanged without a border.
Rect InnerRect(const Rect& r, int32_t borderStyle, int32_t appearance);

// The filled part of the inner rectangle for fraction f: horizontal when the frame is wider than
// tall, else growing upwards; with segments it ends on a whole segment.
Rect BarRect(const Rect& inner, bool horizontal, double f, bool segments);

// The 2-pixel gaps that cut the filled part into segments of 8.
std::vector<Rect> SegmentGaps(const Rect& inner, const Rect& bar, bool horizontal);

// A border is made of pixel runs in one of three pens, or of the platform's soft edge.
enum class Pen { Black, Shadow, Highlight };
struct PenRun {
    Pen pen;
    Rect pixels;
};
enum class Edge { None, Sunken, Raised };
struct Border {
    std::vector<PenRun> runs;
    Edge edge = Edge::None;
    Rect edgeRect;
};

// The pixels a polyline covers when each line stops short of its end point.
std::vector<Rect> PolylinePixels(const std::vector<Point>& points);

// outer: the frame rectangle B; inner: R after the shrink.
Border BorderFor(int32_t borderStyle, int32_t appearance, const Rect& outer, const Rect& inner);

// Caption placement from TextAlignX + 4 * TextAlignY, read as text-drawing flags.
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
struct Alignment {
    HAlign h;
    VAlign v;
};
Alignment CaptionAlignment(int32_t alignX, int32_t alignY);

// The blocks that tile a source of srcW x srcH over (x, y, w, h), starting at source
// ((x + offX) mod srcW, (y + offY) mod srcH) and cut to fit at the far ends.
struct TileBlock {
    int32_t dstX, dstY, srcX, srcY, width, height;
};
std::vector<TileBlock> TileBlocks(int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcW,
                                  int32_t srcH, int32_t offX, int32_t offY);

// Everything a frame needs before painting.
struct FrameInput {
    Rect frame;      // lLeft, lTop, lRight, lBottom
    bool onSurface;  // drawn on the off-screen surface: the frame is moved to (0, 0)
    int32_t borderStyle, appearance;
    bool segments;
    int32_t value, min, max;
};
struct Frame {
    int32_t width = 0, height = 0;
    Rect outer;  // B
    Rect inner;  // R
    bool horizontal = true;
    Rect bar;  // P
    std::vector<Rect> gaps;
    Border border;
};
Frame LayOut(const FrameInput& in);  // throws std::domain_error when max equals min

}  // namespace pbgeo
