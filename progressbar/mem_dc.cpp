#include "progressbar/mem_dc.h"

#include <QPainter>

pcMemDC::~pcMemDC() {
    FreeSurface();
}

void pcMemDC::SetWidth(int32_t Value) {
    if (Value == width_) return;
    width_ = Value;
    hDC(width_, height_);
}

void pcMemDC::SetHeight(int32_t Value) {
    if (Value == height_) return;
    height_ = Value;
    hDC(width_, height_);
}

QImage* pcMemDC::hDC(const int32_t& Width, const int32_t& Height) {
    if (!surface_) {
        if (Width <= 0 || Height <= 0) return nullptr;
        CreateSurface(Width, Height);
    } else if (Width > width_ || Height > height_) {
        CreateSurface(Width, Height);
    }
    return surface_.get();
}

void pcMemDC::CreateSurface(int32_t Width, int32_t Height) {
    // Copies: the arguments may be references to our own recorded size, which FreeSurface clears.
    const int32_t w = Width, h = Height;
    FreeSurface();
    if (w <= 0 || h <= 0) return;
    // An image too large for memory comes back null, which is "no surface".
    auto image = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
    if (image->isNull()) return;
    image->fill(Qt::black);  // a new bitmap of the display starts black
    surface_ = std::move(image);
    width_ = w;
    height_ = h;
}

void pcMemDC::FreeSurface() {
    surface_.reset();
    width_ = 0;
    height_ = 0;
}

void pcMemDC::Draw(QPaintDevice* hDC, int32_t xSrc, int32_t ySrc, int32_t WidthSrc,
                   int32_t HeightSrc, int32_t xDst, int32_t yDst) const {
    if (!surface_ || hDC == nullptr) return;
    if (WidthSrc <= 0) WidthSrc = width_;
    if (HeightSrc <= 0) HeightSrc = height_;
    QPainter p(hDC);
    if (!p.isActive()) return;
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(xDst, yDst, *surface_, xSrc, ySrc, WidthSrc, HeightSrc);
}

void pcMemDC::CreateFromPicture(const QImage& sPic) {
    SetWidth(sPic.isNull() ? 0 : sPic.width());
    SetHeight(sPic.isNull() ? 0 : sPic.height());
    if (!surface_ || sPic.isNull()) return;
    QPainter p(surface_.get());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, sPic, 0, 0, sPic.width(), sPic.height());
}
