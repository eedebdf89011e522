#pragma once
// The bar's surfaces on Windows: a memory device context with a 32-bit DIB section selected
// into it, drawn on with GDI; system colours from GetSysColor.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "progressbar/surface.h"

class GdiSurface : public BarSurface {
  public:
    // Black, as a new bitmap of the display starts; null when GDI cannot give one.
    static std::unique_ptr<GdiSurface> Create(int32_t w, int32_t h);
    ~GdiSurface() override;
    GdiSurface(const GdiSurface&) = delete;
    GdiSurface& operator=(const GdiSurface&) = delete;

    HDC hDC() const { return dc_; }
    // The pixel at (x, y) as an RGB value (0x00BBGGRR); for tests and screenshots.
    uint32_t Pixel(int32_t x, int32_t y) const;

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    void Fill(const pbgeo::Rect& r, uint32_t rgb) override;
    void Edge(const pbgeo::Rect& r, bool sunken) override;
    void Text(const pbgeo::Rect& r, pbgeo::Alignment align, const std::string& utf8, uint32_t rgb,
              const BarFont& font) override;
    void Clip(const std::optional<pbgeo::Rect>& r) override;
    void Copy(const BarSurface& src, int32_t srcX, int32_t srcY, int32_t w, int32_t h, int32_t dstX,
              int32_t dstY) override;
    void Stretch(const BarSurface& src, const pbgeo::Rect& r) override;

  private:
    GdiSurface() = default;

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ prior_ = nullptr;
    const uint32_t* bits_ = nullptr;
    int32_t width_ = 0, height_ = 0;
};

class GdiDisplay : public BarDisplay {
  public:
    std::unique_ptr<BarSurface> CreateSurface(int32_t w, int32_t h) override;
    std::optional<uint32_t> SystemColor(int32_t index) const override;
};

// The display's logical DPI (96 when it cannot be read).
int ScreenDpi();
