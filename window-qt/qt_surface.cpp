/*
 * Draws a progress bar's fills, edges, text and image copies into a QImage, and translates colours
 * and fonts between the bar's terms and Qt's. A surface owns its image or points at one kept
 * elsewhere; the drawing goes through image_ in both cases. Each drawing call opens a QPainter of
 * its own, so nothing set on one painter carries over and the clip stored in clip_ is applied anew
 * each time. QtDisplay makes surfaces at the application's pixel ratio and answers system colour
 * requests from the palette through a table.
 */
#include "window-qt/qt_surface.h"

#include <qdrawutil.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QtMath>
#include <array>

#include "progressbar/system_colors.h"

namespace {

// Where exists is false, group and role are placeholders: SystemColor returns before it reads
// them.
struct RoleOf {
    bool exists;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The Windows system colour indices 0 ... 30 and the palette role that plays the same part.
constexpr RoleOf kRoles[kSystemColorCount] = {
    {true, QPalette::Active, QPalette::Button},             // 0 scroll bar
    {true, QPalette::Active, QPalette::Window},             // 1 desktop
    {true, QPalette::Active, QPalette::Highlight},          // 2 active caption
    {true, QPalette::Inactive, QPalette::Highlight},        // 3 inactive caption
    {true, QPalette::Active, QPalette::Window},             // 4 menu
    {true, QPalette::Active, QPalette::Base},               // 5 window
    {true, QPalette::Active, QPalette::Shadow},             // 6 window frame
    {true, QPalette::Active, QPalette::WindowText},         // 7 menu text
    {true, QPalette::Active, QPalette::Text},               // 8 window text
    {true, QPalette::Active, QPalette::HighlightedText},    // 9 caption text
    {true, QPalette::Active, QPalette::Window},             // 10 active border
    {true, QPalette::Inactive, QPalette::Window},           // 11 inactive border
    {true, QPalette::Active, QPalette::Mid},                // 12 application workspace
    {true, QPalette::Active, QPalette::Highlight},          // 13 highlight
    {true, QPalette::Active, QPalette::HighlightedText},    // 14 highlighted text
    {true, QPalette::Active, QPalette::Button},             // 15 button face
    {true, QPalette::Active, QPalette::Dark},               // 16 button shadow
    {true, QPalette::Disabled, QPalette::Text},             // 17 grey text
    {true, QPalette::Active, QPalette::ButtonText},         // 18 button text
    {true, QPalette::Inactive, QPalette::HighlightedText},  // 19 inactive caption text
    {true, QPalette::Active, QPalette::Light},              // 20 button highlight
    {true, QPalette::Active, QPalette::Shadow},             // 21 3D dark shadow
    {true, QPalette::Active, QPalette::Midlight},           // 22 3D light
    {true, QPalette::Active, QPalette::ToolTipText},        // 23 info text
    {true, QPalette::Active, QPalette::ToolTipBase},        // 24 info background
    {false, QPalette::Active, QPalette::NoRole},            // 25 unused
    {true, QPalette::Active, QPalette::Link},               // 26 hot light
    {true, QPalette::Active, QPalette::Highlight},          // 27 gradient active caption
    {true, QPalette::Inactive, QPalette::Highlight},        // 28 gradient inactive caption
    {true, QPalette::Active, QPalette::Highlight},          // 29 menu highlight
    {true, QPalette::Active, QPalette::Window},             // 30 menu bar
};

// Built from width and height, because QRect counts its right and bottom edges as inside the
// rectangle.
QRect ToQRect(const pbgeo::Rect& r) {
    if (r.Empty()) return QRect();
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The cast is unchecked, so src has to be a QtSurface.
const QImage& ImageOf(const BarSurface& surface) {
    // Surfaces of one toolkit meet only each other.
    return static_cast<const QtSurface&>(surface).Image();
}

}  // namespace

// Device sizes are rounded up, so that a fraction of a pixel does not cost the last row or column:
// 101 by 10 at ratio 1.5 makes an image of 152 by 15. image_ points at a member of this same
// object, so the surface must stay where it was built and not be copied or moved.
QtSurface::QtSurface(int32_t w, int32_t h, qreal ratio)
    : owned_(qCeil(w * ratio), qCeil(h * ratio), QImage::Format_RGB32), image_(&owned_) {
    owned_.setDevicePixelRatio(ratio);
    if (!owned_.isNull()) owned_.fill(Qt::black);
}

// Converts device pixels back to window pixels, to the nearest whole one: 152 at ratio 1.5 is
// 101.33, so 101.
int32_t QtSurface::Width() const {
    return qRound(image_->deviceIndependentSize().width());
}

int32_t QtSurface::Height() const {
    return qRound(image_->deviceIndependentSize().height());
}

// Keeps the address alone and leaves owned_ null. The owner may therefore assign a new image to
// target, as PictureBox::hDC does after a resize, and later calls draw on the new one. The clip is
// not reset by that.
QtSurface::QtSurface(QImage& target) : image_(&target) {}

void QtSurface::Fill(const pbgeo::Rect& r, uint32_t rgb) {
    if (r.Empty()) return;
    QPainter p(image_);
    // A painter cannot begin on a null image; the call then draws nothing. The other drawing
    // methods rely on the same test.
    if (!p.isActive()) return;
    if (clip_) p.setClipRect(ToQRect(*clip_));
    p.fillRect(ToQRect(r), FromRgbValue(rgb));
}

void QtSurface::Edge(const pbgeo::Rect& r, bool sunken) {
    if (r.Empty()) return;
    QPainter p(image_);
    if (!p.isActive()) return;
    if (clip_) p.setClipRect(ToQRect(*clip_));
    // No fill brush is passed, so just the frame is drawn and the inside keeps its pixels.
    qDrawWinPanel(&p, ToQRect(r), QGuiApplication::palette(), sunken);
}

void QtSurface::Text(const pbgeo::Rect& r, pbgeo::Alignment align, const std::string& utf8,
                     uint32_t rgb, const BarFont& font) {
    if (r.Empty()) return;
    QPainter p(image_);
    if (!p.isActive()) return;
    if (clip_) p.setClipRect(ToQRect(*clip_));
    int flags = Qt::TextSingleLine;
    flags |= align.h == pbgeo::HAlign::Left    ? Qt::AlignLeft
             : align.h == pbgeo::HAlign::Right ? Qt::AlignRight
                                               : Qt::AlignHCenter;
    flags |= align.v == pbgeo::VAlign::Top      ? Qt::AlignTop
             : align.v == pbgeo::VAlign::Bottom ? Qt::AlignBottom
                                                : Qt::AlignVCenter;
    p.setFont(ToQFont(font));
    p.setPen(FromRgbValue(rgb));
    p.drawText(ToQRect(r), flags, QString::fromStdString(utf8));
}

void QtSurface::Copy(const BarSurface& src, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                     int32_t dstX, int32_t dstY) {
    QPainter p(image_);
    if (!p.isActive()) return;
    if (clip_) p.setClipRect(ToQRect(*clip_));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The source rectangle is in the source's device pixels.
    const QImage& image = ImageOf(src);
    // The target rectangle stays in window pixels, since the painter scales by its own image's
    // ratio. With a source at ratio 1.5, srcX 10 and w 20 pick the device pixels from 15 up to 45.
    const qreal ratio = image.devicePixelRatio();
    p.drawImage(QRectF(dstX, dstY, w, h), image,
                QRectF(srcX * ratio, srcY * ratio, w * ratio, h * ratio));
}

void QtSurface::Stretch(const BarSurface& src, const pbgeo::Rect& r) {
    QPainter p(image_);
    if (!p.isActive()) return;
    if (clip_) p.setClipRect(ToQRect(*clip_));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage& image = ImageOf(src);
    // The source rectangle is the full image in device pixels, so the whole source is scaled into
    // r whatever the two ratios are.
    p.drawImage(QRect(r.left, r.top, r.Width(), r.Height()), image,
                QRect(0, 0, image.width(), image.height()));
}

std::unique_ptr<BarSurface> QtDisplay::CreateSurface(int32_t w, int32_t h) {
    // An image too large for memory comes back null, which is "no surface".
    auto surface = std::make_unique<QtSurface>(w, h, qGuiApp->devicePixelRatio());
    if (surface->IsNull()) return nullptr;
    return surface;
}

// Reads the palette at each call, so a changed theme shows in the next answer. The range is tested
// before the table is indexed. An empty result leaves the choice to the caller, as DesktopColour
// falls back to dark cyan.
std::optional<uint32_t> QtDisplay::SystemColor(int32_t index) const {
    if (index < 0 || index >= kSystemColorCount || !kRoles[index].exists) return std::nullopt;
    QColor c = QGuiApplication::palette().color(kRoles[index].group, kRoles[index].role);
    return RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

// Built at the first call and kept until the program exits, so a reference to it stays valid
// throughout the run.
QtDisplay& QtDisplay::Instance() {
    static QtDisplay display;
    return display;
}

// Red is in the lowest byte, as in a Windows COLORREF: 0x0000FF is pure red and 0xFF0000 pure
// blue. The top byte is ignored.
QColor FromRgbValue(uint32_t rgb) {
    return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}

QFont ToQFont(const BarFont& font) {
    QFont f(QString::fromStdString(font.family));
    // FromQFont passes on -1 for a font sized in pixels, and Qt refuses sizes of zero or less;
    // such a font keeps the default size.
    if (font.points > 0) f.setPointSizeF(font.points);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    if (font.stretch != 100) f.setStretch(font.stretch);
    return f;
}

BarFont FromQFont(const QFont& font) {
    BarFont f;
    f.family = font.family().toStdString();
    f.points = font.pointSizeF();
    f.bold = font.bold();
    f.italic = font.italic();
    // AnyStretch is 0 in Qt and no percentage. It becomes 100, which ToQFont leaves unset, so a
    // font without a stretch comes back without one.
    f.stretch = font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
    return f;
}
