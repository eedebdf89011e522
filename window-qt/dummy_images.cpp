#include "window-qt/dummy_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void PaintDummyIcon(QPainter& p, int size) {
    // A database drum with a red stroke through it: the program takes old data out of a base.
    // Drawn on a 16-unit grid, so that every size is the same picture.
    p.save();
    p.scale(size / 16.0, size / 16.0);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body(58, 110, 165), top(120, 165, 215), edge(20, 45, 80);
    p.setPen(QPen(edge, 1));
    p.setBrush(body);
    QPainterPath drum;
    drum.moveTo(2.5, 4);
    drum.lineTo(2.5, 12);
    drum.arcTo(QRectF(2.5, 10, 11, 4), 180, 180);
    drum.lineTo(13.5, 4);
    drum.closeSubpath();
    p.drawPath(drum);
    p.setBrush(top);
    p.drawEllipse(QRectF(2.5, 2, 11, 4));
    p.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 14), QPointF(14, 3));
    p.restore();
}

QImage DummyIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    PaintDummyIcon(p, size);
    p.end();
    return image;
}

QIcon DummyIcon() {
    return QIcon(QPixmap::fromImage(DummyIconImage(16)));
}

QCursor AnalysisCursor() {
    // A magnifying glass; the hot spot is the centre of its lens.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(QPen(Qt::white, 5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.setPen(QPen(Qt::black, 2.5));
    p.setBrush(QColor(190, 225, 255, 160));
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.end();
    return QCursor(pixmap, 12, 12);
}
