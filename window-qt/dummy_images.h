#pragma once
// The window's two images, drawn in code: its 16 x 16 icon and the 32 x 32 pointer of the
// analysis button. The icon draws at any size for the desktop's icon theme.
#include <QCursor>
#include <QIcon>
#include <QImage>

class QPainter;

void PaintDummyIcon(QPainter& painter, int size);  // into (0, 0, size, size)
QImage DummyIconImage(int size);
QIcon DummyIcon();
QCursor AnalysisCursor();
