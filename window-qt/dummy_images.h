#pragma once
// The window's two images, drawn in code: its 16 x 16 icon and the 32 x 32 pointer of the
// analysis button.
#include <QCursor>
#include <QIcon>

QIcon DummyIcon();
QCursor AnalysisCursor();
