#pragma once
// An off-screen drawing surface that only grows on demand: asking for a size it already covers
// gives the same surface back. No operation raises; a surface that cannot be had is null.
#include <cstdint>
#include <memory>

#include "progressbar/surface.h"

class pcMemDC {
  public:
    explicit pcMemDC(BarDisplay& display) : display_(display) {}
    pcMemDC(const pcMemDC&) = delete;
    pcMemDC& operator=(const pcMemDC&) = delete;

    int32_t Width() const { return width_; }
    // Records the new width and asks for a surface of the recorded size; an existing surface is
    // not resized by this.
    void SetWidth(int32_t Value);
    int32_t Height() const { return height_; }
    void SetHeight(int32_t Value);

    // The surface, created or replaced so that it covers Width x Height; null when there is none.
    // A replacement has exactly the size asked for.
    BarSurface* hDC(const int32_t& Width, const int32_t& Height);

    // The current surface without asking for a size (null when there is none).
    const BarSurface* Surface() const { return surface_.get(); }

    // Copies a block of the surface to the target; a size of 0 or less means the recorded one.
    void Draw(BarSurface* hDC, int32_t xSrc, int32_t ySrc, int32_t WidthSrc, int32_t HeightSrc,
              int32_t xDst, int32_t yDst) const;

    // Makes the surface a copy of the picture; no picture leaves it without a surface.
    void CreateFromPicture(const BarSurface* sPic);

  private:
    void CreateSurface(int32_t Width, int32_t Height);
    void FreeSurface();

    BarDisplay& display_;
    std::unique_ptr<BarSurface> surface_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};
