#pragma once
// The progress bar's surface and display in Qt: a surface is a QImage (owned, or the picture
// box's), system colours come from the palette of the application's style. Sizes and positions
// are in the window's pixels; the image holds the screen's device pixels, so that a bar at 150 %
// scale is drawn sharp rather than enlarged.
#include <QFont>
#include <QImage>
#include <memory>
#include <optional>

#include "progressbar/surface.h"

class QtSurface : public BarSurface {
  public:
    QtSurface(int32_t w, int32_t h, qreal ratio = 1);  // its own image, black
    explicit QtSurface(QImage& target);                // draws on target, which outlives it

    bool IsNull() const { return image_->isNull(); }
    const QImage& Image() const { return *image_; }

    int32_t Width() const override;
    int32_t Height() const override;
    void Fill(const pbgeo::Rect& r, uint32_t rgb) override;
    void Edge(const pbgeo::Rect& r, bool sunken) override;
    void Text(const pbgeo::Rect& r, pbgeo::Alignment align, const std::string& utf8, uint32_t rgb,
              const BarFont& font) override;
    void Clip(const std::optional<pbgeo::Rect>& r) override { clip_ = r; }
    void Copy(const BarSurface& src, int32_t srcX, int32_t srcY, int32_t w, int32_t h, int32_t dstX,
              int32_t dstY) override;
    void Stretch(const BarSurface& src, const pbgeo::Rect& r) override;

  private:
    QImage owned_;
    QImage* image_;
    std::optional<pbgeo::Rect> clip_;
};

class QtDisplay : public BarDisplay {
  public:
    std::unique_ptr<BarSurface> CreateSurface(int32_t w, int32_t h) override;
    std::optional<uint32_t> SystemColor(int32_t index) const override;

    // The one display of the application.
    static QtDisplay& Instance();
};

QColor FromRgbValue(uint32_t rgb);
QFont ToQFont(const BarFont& font);
BarFont FromQFont(const QFont& font);
