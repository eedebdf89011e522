#include "progressbar/progress_bar.h"

#include <qdrawutil.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QString>

#include "progressbar/picture_box.h"
#include "progressbar/system_colors.h"

namespace {

QRect ToQRect(const pbgeo::Rect& r) {
    if (r.Empty()) return QRect();
    return QRect(r.left, r.top, r.Width(), r.Height());
}

QColor PenColour(pbgeo::Pen pen) {
    switch (pen) {
        case pbgeo::Pen::Shadow:
            return SystemColor(kColorBtnShadow).value_or(Qt::black);
        case pbgeo::Pen::Highlight:
            return SystemColor(kColorBtnHighlight).value_or(Qt::white);
        case pbgeo::Pen::Black:
            break;
    }
    return Qt::black;
}

}  // namespace

cProgressBar::cProgressBar() : font_(std::make_shared<QFont>(QStringLiteral("Tahoma"), 8)) {
    // Bars held by the registry must go before the application does: their fonts and hosts
    // belong to it.
    qRemovePostRoutine(&ProgressFreeAll);
    qAddPostRoutine(&ProgressFreeAll);
}

cProgressBar::~cProgressBar() {
    if (drawObject_) drawObject_->SetVisible(false);
}

void cProgressBar::SetSegments(bool v) {
    segments_ = v;
    Draw();
}
void cProgressBar::SetXpStyle(bool v) {
    xpStyle_ = v;
    Draw();
}
void cProgressBar::SetText(const std::string& v) {
    text_ = v;
    Draw();
}
void cProgressBar::SetTextAlignX(int32_t v) {
    textAlignX_ = v;
    Draw();
}
void cProgressBar::SetTextAlignY(int32_t v) {
    textAlignY_ = v;
    Draw();
}
void cProgressBar::SetShowText(bool v) {
    showText_ = v;
    Draw();
}
void cProgressBar::SetMin(int32_t v) {
    min_ = v;
    Draw();
}
void cProgressBar::SetMax(int32_t v) {
    max_ = v;
    Draw();
}
void cProgressBar::SetValue(int32_t v) {
    value_ = v;
    Draw();
}
void cProgressBar::SetBorderStyle(int32_t v) {
    borderStyle_ = v;
    Draw();
}
void cProgressBar::SetAppearance(int32_t v) {
    appearance_ = v;
    Draw();
}
PictureBox* cProgressBar::DrawObject() const {
    return drawObject_.data();
}
void cProgressBar::SetDrawObject(PictureBox* host) {
    drawObject_ = host;
    Draw();
}
void cProgressBar::SetBackColor(uint32_t v) {
    backColor_ = v;
    Draw();
}
void cProgressBar::SetForeColor(uint32_t v) {
    foreColor_ = v;
    Draw();
}
QFont cProgressBar::Font() const {
    if (hostFont_ && drawObject_) return drawObject_->font();
    return *font_;
}
void cProgressBar::SetFont(std::shared_ptr<const QFont> font) {
    if (font) font_ = std::move(font);
    hostFont_ = false;
    Draw();
}
void cProgressBar::UseHostFont() {
    hostFont_ = true;
    Draw();
}
void cProgressBar::SetBarColor(uint32_t v) {
    barColor_ = v;
    Draw();
}
void cProgressBar::SetBarForeColor(uint32_t v) {
    barForeColor_ = v;
    Draw();
}
void cProgressBar::SetBarPicture(const QImage* picture) {
    barSurface_ = AssignPicture(picture);
    Draw();
}
void cProgressBar::SetBarPictureMode(int32_t v) {
    barPictureMode_ = v;
    Draw();
}
void cProgressBar::SetBackPictureMode(int32_t v) {
    backPictureMode_ = v;
    Draw();
}
void cProgressBar::SetPicture(const QImage* picture) {
    backSurface_ = AssignPicture(picture);
    Draw();
}

std::unique_ptr<pcMemDC> cProgressBar::AssignPicture(const QImage* picture) {
    if (picture == nullptr) return nullptr;
    auto surface = std::make_unique<pcMemDC>();
    surface->CreateFromPicture(*picture);
    return surface;
}

double cProgressBar::Percent() const {
    return pbgeo::Fraction(value_, min_, max_) * 100.0;
}

void cProgressBar::Draw() {
    PictureBox* host = drawObject_.data();
    if (host == nullptr) return;
    QRect client = host->ClientRect();
    DrawToDC(host, host->hDC(), client.left(), client.top(), client.left() + client.width(),
             client.top() + client.height());
    host->Refresh();
}

void cProgressBar::FillRect(QPainter& p, const pbgeo::Rect& r, uint32_t colour) {
    std::optional<QColor> c = BrushColor(colour);
    if (!c || r.Empty()) return;
    p.fillRect(ToQRect(r), *c);
}

void cProgressBar::DrawCaption(QPainter& p, const pbgeo::Rect& r, uint32_t colour) {
    if (r.Empty()) return;
    pbgeo::Alignment a = pbgeo::CaptionAlignment(textAlignX_, textAlignY_);
    int flags = Qt::TextSingleLine;
    flags |= a.h == pbgeo::HAlign::Left    ? Qt::AlignLeft
             : a.h == pbgeo::HAlign::Right ? Qt::AlignRight
                                           : Qt::AlignHCenter;
    flags |= a.v == pbgeo::VAlign::Top      ? Qt::AlignTop
             : a.v == pbgeo::VAlign::Bottom ? Qt::AlignBottom
                                            : Qt::AlignVCenter;
    int64_t rgb = ResolveColor(colour);
    p.save();
    p.setFont(Font());
    p.setPen(rgb < 0 ? QColor(Qt::black) : FromRgbValue(uint32_t(rgb)));
    p.drawText(ToQRect(r), flags, QString::fromStdString(" " + text_ + " "));
    p.restore();
}

void cProgressBar::PaintPicture(QPainter& p, const pcMemDC& picture, int32_t mode, int32_t w,
                                int32_t h) {
    if (picture.Surface() == nullptr) return;
    if (mode == 1) {
        TileSurface(p, 0, 0, w, h, picture, picture.Width(), picture.Height(), 0, 0);
    } else {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRect(0, 0, w, h), *picture.Surface(),
                    QRect(0, 0, picture.Width(), picture.Height()));
        p.restore();
    }
}

void cProgressBar::TileSurface(QPainter& target, int32_t x, int32_t y, int32_t w, int32_t h,
                               const pcMemDC& src, int32_t srcW, int32_t srcH, int32_t offX,
                               int32_t offY) {
    const QImage* image = src.Surface();
    if (image == nullptr) return;
    target.save();
    target.setCompositionMode(QPainter::CompositionMode_Source);
    for (const pbgeo::TileBlock& b : pbgeo::TileBlocks(x, y, w, h, srcW, srcH, offX, offY))
        target.drawImage(b.dstX, b.dstY, *image, b.srcX, b.srcY, b.width, b.height);
    target.restore();
}

void cProgressBar::PaintBorder(QPainter& p, const pbgeo::Border& border) {
    for (const pbgeo::PenRun& run : border.runs)
        p.fillRect(ToQRect(run.pixels), PenColour(run.pen));
    if (border.edge != pbgeo::Edge::None && !border.edgeRect.Empty())
        qDrawWinPanel(&p, ToQRect(border.edgeRect), QGuiApplication::palette(),
                      border.edge == pbgeo::Edge::Sunken);
}

void cProgressBar::DrawToDC(QWidget*, QPaintDevice* hDC, int32_t lLeft, int32_t lTop,
                            int32_t lRight, int32_t lBottom) {
    const int32_t W = std::abs(lRight - lLeft), H = std::abs(lBottom - lTop);
    QImage* surface = memSurface_.hDC(W, H);
    pbgeo::Frame f = pbgeo::LayOut({{lLeft, lTop, lRight, lBottom},
                                    surface != nullptr,
                                    borderStyle_,
                                    appearance_,
                                    segments_,
                                    value_,
                                    min_,
                                    max_});
    QPaintDevice* device = surface != nullptr ? static_cast<QPaintDevice*>(surface) : hDC;
    if (device == nullptr) return;
    {
        QPainter p(device);
        if (!p.isActive()) return;
        if (backSurface_ && backSurface_->Surface())
            PaintPicture(p, *backSurface_, backPictureMode_, W, H);
        else
            FillRect(p, f.outer, backColor_);

        const bool caption = showText_ && !text_.empty();
        if (caption) DrawCaption(p, f.inner, foreColor_);

        p.setClipRect(ToQRect(f.bar));
        if (barSurface_ && barSurface_->Surface())
            PaintPicture(p, *barSurface_, barPictureMode_, W, H);
        else
            FillRect(p, f.bar, barColor_);
        for (const pbgeo::Rect& gap : f.gaps) FillRect(p, gap, backColor_);
        if (caption) DrawCaption(p, f.inner, barForeColor_);
        p.setClipping(false);

        PaintBorder(p, f.border);
    }
    if (surface != nullptr) memSurface_.Draw(hDC, 0, 0, W, H, lLeft, lTop);
}
